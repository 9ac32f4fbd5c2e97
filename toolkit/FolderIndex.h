#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "toolkit/FileIndex.h"

namespace dovani::toolkit {

// Why a transfer gave no file, in words for the support log: the HTTP status, or the network.
std::wstring TransferProblem(platform::HttpGetResult got, int status);

// The signed file index of one server folder as one download batch sees it. It is fetched when a
// file first needs it, and once more for a file it lacks: the publisher may have added the file
// since. Batches keep no index between them.
class FolderIndex {
  public:
    // `folderUrl` ends in "/"; the index is fetched through `workFolder`, where nothing of it
    // stays.
    FolderIndex(platform::Platform& os, std::wstring folderUrl, std::wstring workFolder,
                const std::vector<std::string>& publicKeys)
        : os_(os),
          folderUrl_(std::move(folderUrl)),
          workFolder_(std::move(workFolder)),
          publicKeys_(publicKeys) {}

    // The entry of a file, for the file the batch turns to: null when the index lacks it, also
    // after fetching it again, or when no index could be had.
    const FileIndexEntry* EntryFor(const std::wstring& name);
    // The entry again for a later attempt at the same file.
    const FileIndexEntry* EntryAgain(const std::wstring& name) { return Lookup(name); }

    // The last fetch of the index failed for a network fault, which proves nothing against a copy
    // already in the working folder.
    bool Unreachable() const { return unreachable_; }
    // Why the last lookup found no entry, in words for the support log.
    const std::wstring& Problem() const { return problem_; }

  private:
    const FileIndexEntry* Lookup(const std::wstring& name);
    std::optional<std::string> FetchSmall(const std::wstring& name, std::uint64_t limit);

    platform::Platform& os_;
    std::wstring folderUrl_;
    std::wstring workFolder_;
    const std::vector<std::string>& publicKeys_;
    std::optional<FileIndex> index_;
    bool fresh_ = false;  // fetched for the file at hand
    bool unreachable_ = false;
    std::wstring problem_;
};

}  // namespace dovani::toolkit

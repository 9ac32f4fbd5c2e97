#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SignatureCheckAndHold.h"

namespace dovani::toolkit {

// A name from outside that must stand for a bare file name in one folder: not empty, no drive,
// no separator, no "..", no ":" and no control character.
bool IsBareFileName(const std::wstring& name);

struct FileIndexEntry {
    platform::Sha256Digest digest{};
    std::uint64_t size = 0;
};

// The publisher's list of the files of one server folder ("FileIndex.sha256"): one line per file,
// "<sha256 in lower-case hex> <size in bytes> <file name>". Names compare without regard to case,
// as they land in a Windows folder.
class FileIndex {
  public:
    // Empty when any line is malformed, a name is not a bare file name or appears twice: a
    // signed index that does not parse is not half-trusted.
    static std::optional<FileIndex> Parse(std::string_view text);

    const FileIndexEntry* Find(const std::wstring& name) const;
    std::size_t Size() const { return entries_.size(); }

  private:
    std::map<std::wstring, FileIndexEntry> entries_;  // lower-case names
};

// Why an index was not believed.
enum class IndexProblem { None, Signature, Format };

// The index parsed, when `signature` verifies it with one of `publicKeys` (DER
// SubjectPublicKeyInfo); empty otherwise, and `problem` (when given) tells which check failed.
std::optional<FileIndex> VerifyFileIndex(platform::SignatureCheckAndHold& verifier,
                                         const std::vector<std::string>& publicKeys,
                                         std::string_view index, std::string_view signature,
                                         IndexProblem* problem = nullptr);

// Lower-case hex of a digest, as the index writes it.
std::string DigestHex(const platform::Sha256Digest& digest);

}  // namespace dovani::toolkit

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/SetupContext.h"

namespace dovani::toolkit {

// One Boolean per requested file: true when the file is in SourceFolder after the batch.
using THTTPResult = std::vector<bool>;

// Where the packages come from and whom to believe about them.
struct UpdateServer {
    std::wstring address;                 // scheme, host and port, without a trailing "/"
    std::vector<std::string> publicKeys;  // DER SubjectPublicKeyInfo; any one may sign an index
};

// With the date check on, a copy already in SourceFolder that is at least as new as the server's
// is used as it is, without fetching it again.
enum class DateCheck : bool { Off = false, On = true };

std::wstring CommonPackageAddress(const UpdateServer& server);
std::wstring ProductPackageAddress(const UpdateServer& server);

// Fetches the files of one server folder (baseUrl, or the product folder when empty) into
// SourceFolder. A fetched file counts only once its size and SHA-256 match the folder's signed
// index; it then stays held against changes until the working folder goes. `caption` names the
// files on the progress line; empty shows each file's own name.
THTTPResult DownloadFiles(model::SetupContext& ctx, const UpdateServer& server,
                          const std::wstring& caption, const std::vector<std::wstring>& fileNames,
                          DateCheck checkDate, const std::wstring& baseUrl);

// DownloadFiles for one file: true when it is in SourceFolder after the batch.
bool DownloadSetupFiles(model::SetupContext& ctx, const UpdateServer& server,
                        const std::wstring& caption, const std::wstring& fileName,
                        DateCheck checkDate, const std::wstring& baseUrl);

// The message of a step that could not fetch a file it cannot go on without, named by the step's
// caption and the file.
std::wstring DownloadFailedText(const std::wstring& caption, const std::wstring& fileName);

// The transfer's progress: moves the bar and keeps the window alive.
void HTTPWork(model::SetupContext& ctx, std::uint64_t workCount);

}  // namespace dovani::toolkit

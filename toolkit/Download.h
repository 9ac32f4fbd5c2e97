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

std::wstring CommonPackageAddress(const UpdateServer& server);
std::wstring ProductPackageAddress(const UpdateServer& server);

// Fetches the files of one server folder (BaseURL, or the product folder when empty) into
// SourceFolder. A fetched file counts only once its size and SHA-256 match the folder's signed
// index; it then stays held against changes until the working folder goes.
THTTPResult DownloadFiles(model::SetupContext& ctx, const UpdateServer& server,
                          const std::wstring& Caption, const std::vector<std::wstring>& FileNames,
                          bool CheckDate, const std::wstring& BaseURL);

bool DownloadSetupFiles(model::SetupContext& ctx, const UpdateServer& server,
                        const std::wstring& Caption, const std::wstring& FileName, bool CheckDate,
                        const std::wstring& BaseURL);

// The transfer's progress: moves the bar and keeps the window alive.
void HTTPWork(model::SetupContext& ctx, std::uint64_t AWorkCount);

}  // namespace dovani::toolkit

#include "toolkit/FolderIndex.h"

#include "toolkit/DownloadLimits.h"

namespace dovani::toolkit {

namespace {

using platform::HttpGetResult;
using platform::HttpResponse;

constexpr std::uint64_t kIndexLimit = 4 * 1024 * 1024;
constexpr std::uint64_t kSignatureLimit = 4096;

const wchar_t* const kIndexName = L"FileIndex.sha256";
const wchar_t* const kSignatureName = L"FileIndex.sha256.sig";

}  // namespace

const FileIndexEntry* FolderIndex::EntryFor(const std::wstring& name) {
    fresh_ = false;
    return Lookup(name);
}

const FileIndexEntry* FolderIndex::Lookup(const std::wstring& name) {
    if (index_) {
        if (const auto* entry = index_->Find(name)) return entry;
        if (fresh_) return nullptr;
    }
    index_.reset();
    fresh_ = true;
    unreachable_ = false;
    const auto text = FetchSmall(kIndexName, kIndexLimit);
    const auto signature = text ? FetchSmall(kSignatureName, kSignatureLimit) : std::nullopt;
    if (!text || !signature) return nullptr;
    index_ = VerifyFileIndex(os_.checkAndHold, publicKeys_, *text, *signature);
    return index_ ? index_->Find(name) : nullptr;
}

std::optional<std::string> FolderIndex::FetchSmall(const std::wstring& name, std::uint64_t limit) {
    const std::wstring part = workFolder_ + name + download::PartSuffix;
    std::optional<std::string> bytes;
    bool networkFault = false;
    for (int attempt = 1; attempt <= download::Attempts && !bytes; ++attempt) {
        os_.http.SetReadTimeout(download::GetReadTimeout);
        HttpResponse response;
        const auto got = os_.http.Get(folderUrl_ + name, part, limit, {}, response);
        if (got == HttpGetResult::Done) bytes = os_.files.ReadBytes(part);
        os_.files.DeleteFile(part);
        networkFault = got == HttpGetResult::Failed && response.status != 404;
        if (got == HttpGetResult::LongerThanLimit || response.status == 404) break;
    }
    if (!bytes && networkFault) unreachable_ = true;
    return bytes;
}

}  // namespace dovani::toolkit

/*
 * Fetches and holds the signed index of one server folder for one download batch. Lookup reuses
 * the held index, fetches it again when a file is absent from an index fetched for an earlier
 * file, and verifies the text with the folder's keys. FetchSmall brings each small file through a
 * part file and records why it failed, in problem_ and unreachable_.
 */
#include "toolkit/FolderIndex.h"

#include "toolkit/DownloadLimits.h"

namespace dovani::toolkit {

namespace {

using platform::HttpGetResult;
using platform::HttpResponse;

// A reply longer than these caps ends the fetch without retrying.
constexpr std::uint64_t kIndexLimit = 4 * 1024 * 1024;
constexpr std::uint64_t kSignatureLimit = 4096;

const wchar_t* const kIndexName = L"FileIndex.sha256";
const wchar_t* const kSignatureName = L"FileIndex.sha256.sig";

std::wstring FetchProblem(const std::wstring& name, HttpGetResult got, int status) {
    return name + L"을(를) 받지 못함: " + TransferProblem(got, status);
}

}  // namespace

std::wstring TransferProblem(HttpGetResult got, int status) {
    if (got == HttpGetResult::LongerThanLimit) return L"허용된 크기보다 큼";
    if (got == HttpGetResult::Cancelled) return L"취소됨";
    // A 2xx status without a finished transfer means the body broke off.
    if (status >= 200 && status < 300) return L"전송이 도중에 끊김 (네트워크 오류)";
    if (status != 0) return L"HTTP " + std::to_wstring(status);
    return L"네트워크 오류 (응답 없음)";
}

const FileIndexEntry* FolderIndex::EntryFor(const std::wstring& name) {
    // Clearing fresh_ lets a name missing from an index fetched for an earlier file cause one more
    // fetch; EntryAgain keeps fresh_, so a retry for the same file fetches again only when no
    // index was had.
    fresh_ = false;
    return Lookup(name);
}

const FileIndexEntry* FolderIndex::Lookup(const std::wstring& name) {
    problem_ = L"서명된 색인에 이 이름이 없음";
    if (index_) {
        if (const auto* entry = index_->Find(name)) return entry;
        if (fresh_) return nullptr;
    }
    index_.reset();
    fresh_ = true;
    unreachable_ = false;
    const auto text = FetchSmall(kIndexName, kIndexLimit);
    // The signature is fetched only once the index text arrived, so problem_ names the first file
    // that could not be had.
    const auto signature = text ? FetchSmall(kSignatureName, kSignatureLimit) : std::nullopt;
    if (!text || !signature) return nullptr;
    IndexProblem problem = IndexProblem::None;
    index_ = VerifyFileIndex(os_.checkAndHold, publicKeys_, *text, *signature, &problem);
    if (problem == IndexProblem::Signature)
        problem_ = L"색인 서명이 맞지 않음 (FileIndex.sha256.sig)";
    if (problem == IndexProblem::Format) problem_ = L"색인 형식이 잘못됨 (FileIndex.sha256)";
    if (index_) problem_ = L"서명된 색인에 이 이름이 없음";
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
        // The part file is deleted after every attempt, read or not, so nothing of the index stays
        // in the working folder.
        os_.files.DeleteFile(part);
        networkFault = got == HttpGetResult::Failed && response.status != 404;
        if (!bytes) problem_ = FetchProblem(name, got, response.status);
        // A too-large reply or a 404 would not change on retry; networkFault reflects only the
        // last attempt.
        if (got == HttpGetResult::LongerThanLimit || response.status == 404) break;
    }
    if (!bytes && networkFault) unreachable_ = true;
    return bytes;
}

}  // namespace dovani::toolkit

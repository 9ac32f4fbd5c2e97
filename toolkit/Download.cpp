#include "toolkit/Download.h"

#include <optional>

#include "model/ControlIds.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "platform/ErrorCodes.h"
#include "toolkit/DownloadLimits.h"
#include "toolkit/FileIndex.h"
#include "toolkit/FolderIndex.h"

namespace dovani::toolkit {

namespace {

using platform::HttpGetResult;
using platform::HttpResponse;

const wchar_t* const kDownloadingFormat = L"%s 다운로드 중...";
const wchar_t* const kDownloadFailed =
    L"%s 파일(%s)을 다운로드 하지 못해 설치를 진행할 수 없습니다.";

// The window offers "취소" while a batch runs and goes back however the batch ends.
class DownloadWindowState {
  public:
    explicit DownloadWindowState(model::WindowModel& window) : window_(window) {
        window_.SetEnabled(model::CloseButton, true);
        window_.SetCaption(model::CloseButton, L"취소");
        window_.SetSystemMenu(true);
        window_.SetVisible(model::ProgressBar, true);
    }
    DownloadWindowState(const DownloadWindowState&) = delete;
    DownloadWindowState& operator=(const DownloadWindowState&) = delete;
    ~DownloadWindowState() {
        window_.SetEnabled(model::CloseButton, false);
        window_.SetCaption(model::CloseButton, L"닫기");
        window_.SetSystemMenu(false);
        window_.SetVisible(model::ProgressBar, false);
    }

  private:
    model::WindowModel& window_;
};

// The database files are fetched under the caption of their box; they keep the time of saving,
// everything else gets the server's time, exactly.
bool FetchesDatabaseFiles(const model::WindowModel& window, const std::wstring& caption) {
    return caption == window[model::SQLDBFileLabel].caption;
}

// What one file's turn in a batch comes to.
enum class FileOutcome {
    Current,  // the copy in SourceFolder is as new as the server's and stays: next file
    Fetched,  // fetched, checked and in SourceFolder now: next file
    Refused,  // no file of that name may be had, or it failed the check: the batch stops
    Stopped,  // a network fault or the user's cancel: what was there stays, the batch stops
};

bool EndsBatch(FileOutcome outcome) {
    return outcome == FileOutcome::Refused || outcome == FileOutcome::Stopped;
}

// A file's result after its turn: what it was before unless the turn brought or removed it.
bool PresentAfter(FileOutcome outcome, bool presentBefore) {
    if (outcome == FileOutcome::Fetched) return true;
    if (outcome == FileOutcome::Refused) return false;
    return presentBefore;
}

class Batch {
  public:
    Batch(model::SetupContext& ctx, const UpdateServer& server, const std::wstring& caption,
          bool checkDate, std::wstring folderUrl)
        : ctx_(ctx),
          os_(ctx.os),
          caption_(caption),
          checkDate_(checkDate),
          folderUrl_(folderUrl),
          ownName_(model::ExtractFileName(os_.system.ModulePath())),
          entryError_(os_.system.LastError()),
          index_(ctx.os, std::move(folderUrl), ctx.state.SourceFolder, server.publicKeys) {}

    bool IsOwnFile(const std::wstring& name) const { return model::EqualsNoCase(name, ownName_); }

    // One file's turn; `present` tells whether a copy was in SourceFolder before.
    FileOutcome Fetch(const std::wstring& name, bool present);

  private:
    bool Head(const std::wstring& url, HttpResponse& response);
    bool IsUpToDate(const std::wstring& name, const HttpResponse& head) const;
    FileOutcome Get(const std::wstring& name, const std::wstring& target, const HttpResponse& head);
    std::optional<HttpGetResult> GetOnce(const std::wstring& url, const std::wstring& part,
                                         std::uint64_t limit);
    std::optional<FileOutcome> Accept(const std::wstring& part, const std::wstring& target,
                                      const std::wstring& name, const FileIndexEntry& entry,
                                      const HttpResponse& head);
    bool SetServerTime(const std::wstring& part, const HttpResponse& head);
    bool PutInPlace(const std::wstring& part, const std::wstring& target);
    std::optional<std::wstring> Check(const std::wstring& path, const FileIndexEntry& entry);
    FileOutcome Refuse(const std::wstring& part, const std::wstring& target,
                       const std::wstring& name, const std::wstring& reason);
    FileOutcome Cancel(const std::wstring& part, const std::wstring& name);
    FileOutcome Stop(std::uint32_t code) {
        os_.system.SetLastError(code);
        return FileOutcome::Stopped;
    }
    bool CloseRequested() const { return ctx_.window.Tag() == model::tag::Closed; }

    model::SetupContext& ctx_;
    platform::Platform& os_;
    const std::wstring& caption_;
    bool checkDate_;
    std::wstring folderUrl_;
    std::wstring ownName_;
    // A batch the user cancels leaves the last error as the caller had it.
    std::uint32_t entryError_;
    FolderIndex index_;
    // What went wrong with the file's last attempt, for the support log.
    std::wstring lastProblem_;
    int lastStatus_ = 0;
};

FileOutcome Batch::Fetch(const std::wstring& name, bool present) {
    if (!IsBareFileName(name)) {
        ctx_.Log(L"다운로드 거부: \"" + name + L"\": 안전하지 않은 파일 이름");
        os_.system.SetLastError(platform::err::FileNotFound);
        return FileOutcome::Refused;
    }
    HttpResponse head;
    if (!Head(folderUrl_ + name, head)) {
        ctx_.Log(L"다운로드 실패: " + folderUrl_ + name + L": " +
                 TransferProblem(HttpGetResult::Failed, head.status));
        return FileOutcome::Stopped;
    }
    if (checkDate_ && present && IsUpToDate(name, head)) {
        ctx_.Log(L"다운로드: " + name + L": 작업 폴더의 파일이 서버의 것만큼 새로우므로 받지 않음");
        return FileOutcome::Current;
    }
    const bool own = checkDate_ && IsOwnFile(name);
    const std::wstring target = ctx_.state.SourceFolder + (own ? L"Update_" : L"") + name;
    return Get(name, target, head);
}

bool Batch::Head(const std::wstring& url, HttpResponse& response) {
    for (int attempt = 1; attempt <= download::Attempts; ++attempt) {
        os_.http.SetReadTimeout(download::HeadReadTimeout);
        if (os_.http.Head(url, response)) {
            const auto length = response.contentLength.value_or(0);
            ctx_.window.SetProgress(model::ProgressBar, 0,
                                    static_cast<int>(static_cast<std::uint32_t>(length)));
            return true;
        }
        if (response.status == 404) {
            os_.system.SetLastError(platform::err::FileNotFound);
            return false;
        }
    }
    os_.system.SetLastError(platform::err::UnexpectedNetworkError);
    return false;
}

// A server time the response did not give cannot prove the local copy current.
bool Batch::IsUpToDate(const std::wstring& name, const HttpResponse& head) const {
    if (!head.lastModified) return false;
    const std::wstring local =
        IsOwnFile(name) ? os_.system.ModulePath() : ctx_.state.SourceFolder + name;
    const auto localTime = os_.files.LastWriteTime(local);
    return localTime && *localTime >= *head.lastModified;
}

// Each attempt: another size announced?, fetch, cancelled?, too long?, accept; a failed fetch or
// acceptance tries again.
FileOutcome Batch::Get(const std::wstring& name, const std::wstring& target,
                       const HttpResponse& head) {
    const std::wstring url = folderUrl_ + name;
    const std::wstring part = target + download::PartSuffix;
    for (int attempt = 1; attempt <= download::Attempts; ++attempt) {
        const FileIndexEntry* entry =
            attempt == 1 ? index_.EntryFor(name) : index_.EntryAgain(name);
        if (entry == nullptr && index_.Unreachable()) {
            ctx_.Log(L"다운로드 실패: " + name + L": " + index_.Problem());
            return Stop(platform::err::UnexpectedNetworkError);
        }
        if (entry == nullptr) return Refuse(part, target, name, index_.Problem());
        // The index decides the size: a server announcing another one is not believed.
        if (head.contentLength && *head.contentLength != entry->size) {
            return Refuse(part, target, name,
                          L"서버가 알린 크기 " + std::to_wstring(*head.contentLength) +
                              L" 바이트가 색인의 " + std::to_wstring(entry->size) +
                              L" 바이트와 다름");
        }
        const auto got = GetOnce(url, part, entry->size);
        if (CloseRequested()) return Cancel(part, name);
        if (got == HttpGetResult::LongerThanLimit) {
            return Refuse(part, target, name,
                          L"색인의 크기 " + std::to_wstring(entry->size) + L" 바이트보다 김");
        }
        if (got == HttpGetResult::Done) {
            if (const auto outcome = Accept(part, target, name, *entry, head)) return *outcome;
        } else {
            lastProblem_ = TransferProblem(got ? *got : HttpGetResult::Failed, lastStatus_);
        }
        ctx_.Log(L"다운로드 재시도: " + name + L" (" + std::to_wstring(attempt) + L"번째 시도: " +
                 lastProblem_ + L")");
        os_.checkAndHold.ReleaseFile(part);
        os_.files.DeleteFile(part);
    }
    ctx_.Log(L"다운로드 실패: " + name + L": " + lastProblem_);
    return Stop(platform::err::UnexpectedNetworkError);
}

std::optional<HttpGetResult> Batch::GetOnce(const std::wstring& url, const std::wstring& part,
                                            std::uint64_t limit) {
    os_.http.SetReadTimeout(download::GetReadTimeout);
    const std::wstring shown =
        caption_.empty() ? model::ExtractFileName(url.substr(folderUrl_.size())) : caption_;
    ctx_.messages.ShowProgress(model::Format(kDownloadingFormat, {shown}));
    HttpResponse response;
    const auto got = os_.http.Get(
        url, part, limit,
        [this](std::uint64_t bytes) {
            HTTPWork(ctx_, bytes);
            return !CloseRequested();
        },
        response);
    lastStatus_ = response.status;
    return got;
}

// A fetched file takes its name only once checked; empty when the attempt is to be made again.
std::optional<FileOutcome> Batch::Accept(const std::wstring& part, const std::wstring& target,
                                         const std::wstring& name, const FileIndexEntry& entry,
                                         const HttpResponse& head) {
    lastProblem_ = L"받은 파일을 작업 폴더에 두지 못함";
    if (!SetServerTime(part, head)) return std::nullopt;
    if (const auto problem = Check(part, entry)) return Refuse(part, target, name, *problem);
    if (!PutInPlace(part, target)) return std::nullopt;
    ctx_.Log(L"다운로드: " + name + L" (" + std::to_wstring(entry.size) +
             L" 바이트) 받음, 서명된 색인과 크기·SHA-256 일치 확인됨");
    return FileOutcome::Fetched;
}

bool Batch::SetServerTime(const std::wstring& part, const HttpResponse& head) {
    return FetchesDatabaseFiles(ctx_.window, caption_) || !head.lastModified ||
           os_.files.SetLastWriteTime(part, *head.lastModified);
}

// An earlier copy, also one this run holds, gives way to the newly checked file, which moves
// under its hold: nobody can change it between the check and its use, so it is not read again.
bool Batch::PutInPlace(const std::wstring& part, const std::wstring& target) {
    os_.checkAndHold.ReleaseFile(target);
    if (os_.files.FileExists(target) && !os_.files.DeleteFile(target)) return false;
    return os_.checkAndHold.MoveHeldFile(part, target);
}

// Empty when the file is the one the index lists; otherwise what differs.
std::optional<std::wstring> Batch::Check(const std::wstring& path, const FileIndexEntry& entry) {
    const auto size = os_.files.FileSize(path);
    if (!size || *size != entry.size) {
        return L"받은 크기 " + std::to_wstring(size.value_or(0)) + L" 바이트가 색인의 " +
               std::to_wstring(entry.size) + L" 바이트와 다름";
    }
    const auto digest = os_.checkAndHold.HoldAndHashFile(path);
    if (!digest) return std::wstring(L"SHA-256을 계산하지 못함");
    if (*digest != entry.digest) {
        const std::string got = DigestHex(*digest);
        const std::string listed = DigestHex(entry.digest);
        return L"SHA-256이 색인과 다름 (받은 파일 " + std::wstring(got.begin(), got.end()) +
               L", 색인 " + std::wstring(listed.begin(), listed.end()) + L")";
    }
    return std::nullopt;
}

// A file that fails the check never stays under its name, also when an older copy stood there.
FileOutcome Batch::Refuse(const std::wstring& part, const std::wstring& target,
                          const std::wstring& name, const std::wstring& reason) {
    ctx_.Log(L"다운로드 거부: " + name + L": " + reason);
    os_.checkAndHold.ReleaseFile(part);
    os_.files.DeleteFile(part);
    os_.checkAndHold.ReleaseFile(target);
    os_.files.DeleteFile(target);
    os_.system.SetLastError(platform::err::UnexpectedNetworkError);
    return FileOutcome::Refused;
}

// The data just received is not kept, and the file's result stays as it was.
FileOutcome Batch::Cancel(const std::wstring& part, const std::wstring& name) {
    ctx_.Log(L"다운로드 중단: " + name + L": 창이 닫혔습니다 (취소)");
    os_.files.DeleteFile(part);
    return Stop(entryError_);
}

}  // namespace

std::wstring CommonPackageAddress(const UpdateServer& server) {
    return server.address + model::CommonPackagePath;
}

std::wstring ProductPackageAddress(const UpdateServer& server) {
    return server.address + model::Format(model::ProductPackagePathFormat, {model::ProductKey});
}

THTTPResult DownloadFiles(model::SetupContext& ctx, const UpdateServer& server,
                          const std::wstring& caption, const std::vector<std::wstring>& fileNames,
                          DateCheck checkDate, const std::wstring& baseUrl) {
    Batch batch(ctx, server, caption, checkDate == DateCheck::On,
                baseUrl.empty() ? ProductPackageAddress(server) : baseUrl);
    THTTPResult results(fileNames.size());
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        results[i] = batch.IsOwnFile(fileNames[i]) ||
                     ctx.os.files.FileExists(ctx.state.SourceFolder + fileNames[i]);
    }
    std::wstring names;
    for (const auto& name : fileNames) names += L" " + name;
    ctx.Log(L"다운로드 시작: " + (baseUrl.empty() ? ProductPackageAddress(server) : baseUrl) +
            L" :" + names);
    const DownloadWindowState downloading(ctx.window);
    ctx.os.http.SetConnectTimeout(download::ConnectTimeout);
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        const FileOutcome outcome = batch.Fetch(fileNames[i], results[i]);
        results[i] = PresentAfter(outcome, results[i]);
        if (EndsBatch(outcome)) break;
    }
    return results;
}

bool DownloadSetupFiles(model::SetupContext& ctx, const UpdateServer& server,
                        const std::wstring& caption, const std::wstring& fileName,
                        DateCheck checkDate, const std::wstring& baseUrl) {
    const auto results = DownloadFiles(ctx, server, caption, {fileName}, checkDate, baseUrl);
    return results.size() == 1 && results[0];
}

std::wstring DownloadFailedText(const std::wstring& caption, const std::wstring& fileName) {
    return model::Format(kDownloadFailed, {caption, fileName});
}

void HTTPWork(model::SetupContext& ctx, std::uint64_t workCount) {
    const auto& bar = ctx.window[model::ProgressBar];
    ctx.window.SetProgress(model::ProgressBar,
                           static_cast<int>(static_cast<std::uint32_t>(workCount)), bar.maximum);
    ctx.os.pump.ProcessMessages();
}

}  // namespace dovani::toolkit

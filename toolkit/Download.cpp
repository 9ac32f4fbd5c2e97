#include "toolkit/Download.h"

#include <optional>

#include "model/ControlIds.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "platform/ErrorCodes.h"
#include "toolkit/FileIndex.h"

namespace dovani::toolkit {

namespace {

using platform::HttpGetResult;
using platform::HttpResponse;

constexpr unsigned kConnectTimeout = 1000;
constexpr unsigned kHeadReadTimeout = 1000;
constexpr unsigned kGetReadTimeout = 1200000;
constexpr int kAttempts = 3;
constexpr std::uint64_t kIndexLimit = 4 * 1024 * 1024;
constexpr std::uint64_t kSignatureLimit = 4096;

const wchar_t* const kDownloadingFormat = L"%s 다운로드 중...";
const wchar_t* const kDownloadFailed =
    L"%s 파일(%s)을 다운로드 하지 못해 설치를 진행할 수 없습니다.";
const wchar_t* const kIndexName = L"FileIndex.sha256";
const wchar_t* const kSignatureName = L"FileIndex.sha256.sig";
const wchar_t* const kPartSuffix = L".download";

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

enum class Outcome { Next, Stop };

class Batch {
  public:
    Batch(model::SetupContext& ctx, const UpdateServer& server, const std::wstring& caption,
          bool checkDate, std::wstring folderUrl)
        : ctx_(ctx),
          os_(ctx.os),
          server_(server),
          caption_(caption),
          checkDate_(checkDate),
          folderUrl_(std::move(folderUrl)),
          ownName_(model::ExtractFileName(os_.system.ModulePath())),
          entryError_(os_.system.LastError()) {}

    bool IsOwnFile(const std::wstring& name) const { return model::EqualsNoCase(name, ownName_); }

    Outcome Fetch(const std::wstring& name, THTTPResult::reference result);

  private:
    bool Head(const std::wstring& url, HttpResponse& response);
    bool IsUpToDate(const std::wstring& name, bool present, const HttpResponse& head) const;
    Outcome Get(const std::wstring& name, const std::wstring& target, const HttpResponse& head,
                THTTPResult::reference result);
    std::optional<HttpGetResult> GetOnce(const std::wstring& url, const std::wstring& part,
                                         std::uint64_t limit);
    const FileIndexEntry* IndexEntry(const std::wstring& name);
    std::optional<std::string> FetchSmall(const std::wstring& name, std::uint64_t limit);
    bool SetServerTime(const std::wstring& part, const HttpResponse& head);
    bool PutInPlace(const std::wstring& part, const std::wstring& target);
    bool Check(const std::wstring& path, const FileIndexEntry& entry);
    Outcome Refuse(const std::wstring& part, const std::wstring& target,
                   THTTPResult::reference result);
    Outcome Fail(std::uint32_t code) {
        os_.system.SetLastError(code);
        return Outcome::Stop;
    }
    bool CloseRequested() const { return ctx_.window.Tag() == model::tag::Closed; }

    model::SetupContext& ctx_;
    platform::Platform& os_;
    const UpdateServer& server_;
    const std::wstring& caption_;
    bool checkDate_;
    std::wstring folderUrl_;
    std::wstring ownName_;
    // A batch the user cancels leaves the last error as the caller had it.
    std::uint32_t entryError_;
    std::optional<FileIndex> index_;
    bool indexFresh_ = false;  // fetched for the file at hand
    // The index could not be fetched for a network fault, which proves nothing against a copy
    // already in SourceFolder.
    bool indexUnreachable_ = false;
};

Outcome Batch::Fetch(const std::wstring& name, THTTPResult::reference result) {
    if (!IsBareFileName(name)) {
        result = false;
        return Fail(platform::err::FileNotFound);
    }
    indexFresh_ = false;
    const std::wstring url = folderUrl_ + name;
    HttpResponse head;
    if (!Head(url, head)) return Outcome::Stop;
    const bool own = checkDate_ && IsOwnFile(name);
    if (checkDate_ && result && IsUpToDate(name, result, head)) return Outcome::Next;
    const std::wstring target = ctx_.state.SourceFolder + (own ? L"Update_" : L"") + name;
    return Get(name, target, head, result);
}

bool Batch::Head(const std::wstring& url, HttpResponse& response) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        os_.http.SetReadTimeout(kHeadReadTimeout);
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
bool Batch::IsUpToDate(const std::wstring& name, bool present, const HttpResponse& head) const {
    if (!present || !head.lastModified) return false;
    const std::wstring local =
        IsOwnFile(name) ? os_.system.ModulePath() : ctx_.state.SourceFolder + name;
    const auto localTime = os_.files.LastWriteTime(local);
    return localTime && *localTime >= *head.lastModified;
}

Outcome Batch::Get(const std::wstring& name, const std::wstring& target, const HttpResponse& head,
                   THTTPResult::reference result) {
    const std::wstring url = folderUrl_ + name;
    const std::wstring part = target + kPartSuffix;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const FileIndexEntry* entry = IndexEntry(name);
        if (entry == nullptr && indexUnreachable_)
            return Fail(platform::err::UnexpectedNetworkError);
        if (entry == nullptr) return Refuse(part, target, result);
        const auto got = GetOnce(url, part, entry->size);
        if (CloseRequested()) {
            os_.files.DeleteFile(part);
            return Fail(entryError_);
        }
        if (got == HttpGetResult::LongerThanLimit) return Refuse(part, target, result);
        if (got == HttpGetResult::Done && SetServerTime(part, head)) {
            if (!Check(part, *entry)) return Refuse(part, target, result);
            if (PutInPlace(part, target)) {
                // Checked again through the hold on its final name: nothing got in between.
                if (!Check(target, *entry)) return Refuse(part, target, result);
                result = true;
                return Outcome::Next;
            }
        }
        os_.files.DeleteFile(part);
    }
    return Fail(platform::err::UnexpectedNetworkError);
}

std::optional<HttpGetResult> Batch::GetOnce(const std::wstring& url, const std::wstring& part,
                                            std::uint64_t limit) {
    os_.http.SetReadTimeout(kGetReadTimeout);
    const std::wstring shown =
        caption_.empty() ? model::ExtractFileName(url.substr(folderUrl_.size())) : caption_;
    ctx_.messages.ShowProgress(model::Format(kDownloadingFormat, {shown}));
    HttpResponse response;
    return os_.http.Get(
        url, part, limit, [this](std::uint64_t bytes) { HTTPWork(ctx_, bytes); }, response);
}

// The folder's index is fetched when a file first needs it, and once more when it lacks a name:
// the publisher may have added the file since.
const FileIndexEntry* Batch::IndexEntry(const std::wstring& name) {
    if (index_) {
        if (const auto* entry = index_->Find(name)) return entry;
        if (indexFresh_) return nullptr;
    }
    index_.reset();
    indexFresh_ = true;
    indexUnreachable_ = false;
    const auto text = FetchSmall(kIndexName, kIndexLimit);
    const auto signature = text ? FetchSmall(kSignatureName, kSignatureLimit) : std::nullopt;
    if (!text || !signature) return nullptr;
    index_ = VerifyFileIndex(os_.checkAndHold, server_.publicKeys, *text, *signature);
    return index_ ? index_->Find(name) : nullptr;
}

std::optional<std::string> Batch::FetchSmall(const std::wstring& name, std::uint64_t limit) {
    const std::wstring part = ctx_.state.SourceFolder + name + kPartSuffix;
    std::optional<std::string> bytes;
    bool networkFault = false;
    for (int attempt = 1; attempt <= kAttempts && !bytes; ++attempt) {
        os_.http.SetReadTimeout(kGetReadTimeout);
        HttpResponse response;
        const auto got = os_.http.Get(folderUrl_ + name, part, limit, {}, response);
        if (got == HttpGetResult::Done) bytes = os_.files.ReadBytes(part);
        os_.files.DeleteFile(part);
        networkFault = got == HttpGetResult::Failed && response.status != 404;
        if (got == HttpGetResult::LongerThanLimit || response.status == 404) break;
    }
    if (!bytes && networkFault) indexUnreachable_ = true;
    return bytes;
}

bool Batch::SetServerTime(const std::wstring& part, const HttpResponse& head) {
    return FetchesDatabaseFiles(ctx_.window, caption_) || !head.lastModified ||
           os_.files.SetLastWriteTime(part, *head.lastModified);
}

// An earlier copy, also one this run holds, gives way to the newly checked file.
bool Batch::PutInPlace(const std::wstring& part, const std::wstring& target) {
    os_.checkAndHold.ReleaseFile(part);
    os_.checkAndHold.ReleaseFile(target);
    if (os_.files.FileExists(target) && !os_.files.DeleteFile(target)) return false;
    return os_.files.MoveFile(part, target);
}

bool Batch::Check(const std::wstring& path, const FileIndexEntry& entry) {
    const auto size = os_.files.FileSize(path);
    if (!size || *size != entry.size) return false;
    const auto digest = os_.checkAndHold.HoldAndHashFile(path);
    return digest && *digest == entry.digest;
}

// A file that fails the check never stays under its name, also when an older copy stood there.
Outcome Batch::Refuse(const std::wstring& part, const std::wstring& target,
                      THTTPResult::reference result) {
    os_.checkAndHold.ReleaseFile(part);
    os_.files.DeleteFile(part);
    os_.checkAndHold.ReleaseFile(target);
    os_.files.DeleteFile(target);
    result = false;
    return Fail(platform::err::UnexpectedNetworkError);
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
    const DownloadWindowState downloading(ctx.window);
    ctx.os.http.SetConnectTimeout(kConnectTimeout);
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        if (batch.Fetch(fileNames[i], results[i]) == Outcome::Stop) break;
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

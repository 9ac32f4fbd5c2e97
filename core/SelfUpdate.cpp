/*
 * Checks the update server for a newer build of the running installer and, when one arrives, hands
 * control to a batch file that swaps it in. CheckSetupUpdate first deletes any leftover copy and
 * then downloads through the toolkit. It compares file versions with IsNewerVersion and calls
 * HandOver, which writes the text from UpdateBatchText into the working folder and starts it
 * hidden. A RestoreCloseButton lives for the whole check, so the close controls come back on every
 * return path.
 */
#include "core/SelfUpdate.h"

#include <vector>

#include "model/ControlIds.h"
#include "model/Text.h"
#include "toolkit/BatchText.h"
#include "toolkit/FilePlacement.h"
#include "toolkit/FileVersion.h"

namespace dovani::core {

using model::ControlId;
using enum model::ControlId;

namespace {

const wchar_t* const kPackageOutdated =
    L"%s 프로그램이 업데이트되어 설치가 중단됩니다.\r도바니포스 홈페이지에서 설치 프로그램을 새로 "
    L"다운로드 받으십시오.";
const wchar_t* const kUnsafePath =
    L"%s 프로그램을 업데이트할 수 없습니다.\r배치 파일에 쓸 수 없는 문자가 경로에 있습니다:\r%s";
const wchar_t* const kCopyPrefix = L"Update_";
const wchar_t* const kBatchName = L"TEMP.BAT";

// Whatever way the check ends, the window gets its close button and close box back.
class RestoreCloseButton {
  public:
    explicit RestoreCloseButton(model::WindowModel& window) : window_(window) {}
    RestoreCloseButton(const RestoreCloseButton&) = delete;
    RestoreCloseButton& operator=(const RestoreCloseButton&) = delete;
    ~RestoreCloseButton() {
        window_.SetEnabled(CloseButton, true);
        window_.SetSystemMenu(true);
    }

  private:
    model::WindowModel& window_;
};

// Writes the batch and starts it; false when it could not be written safely.
bool HandOver(model::SetupContext& ctx, const std::wstring& installer, const std::wstring& copy) {
    const std::wstring batch = ctx.state.SourceFolder + kBatchName;
    const auto text = UpdateBatchText(ctx.os.system, installer, copy, batch);
    if (!text) {
        // UpdateBatchText fails when any one path cannot be quoted. When the installer's own path
        // quotes, the copy's path is the one reported; otherwise the installer's path is.
        const std::wstring unsafe =
            toolkit::QuotedForBatch(ctx.os.system, installer) ? copy : installer;
        ctx.messages.ShowError(model::Format(kUnsafePath, {ctx.window.Form().caption, unsafe}));
        return false;
    }
    if (!toolkit::WriteSetupFile(ctx, batch, *text)) return false;
    // Quoted, so that a folder with blanks cannot be taken for a program of another name.
    const std::wstring command = L"\"" + batch + L"\"";
    const bool started = ctx.os.processes.StartHiddenIdle(command);
    ctx.Log(L"프로그램 실행: " + command +
            (started ? L" (숨김, 기다리지 않음)" : L" (실행하지 못함)"));
    // The tag tells DeleteWorkingFolder to keep SourceFolder, because the batch and the copy live
    // there.
    ctx.window.SetTag(model::tag::HandedOver);
    return true;
}

}  // namespace

std::optional<std::array<unsigned, 4>> ParseVersion(const std::wstring& text) {
    std::array<unsigned, 4> numbers{};
    std::size_t part = 0;
    std::size_t digits = 0;
    for (const wchar_t c : text) {
        if (c == L'.') {
            // A dot needs a digit before it, and a fourth dot would index past the array: "1..2"
            // and "1.2.3.4.5" both fail.
            if (digits == 0 || ++part == numbers.size()) return std::nullopt;
            digits = 0;
        } else if (c >= L'0' && c <= L'9' && digits < 9) {
            numbers[part] = numbers[part] * 10 + static_cast<unsigned>(c - L'0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    // Exactly four non-empty parts are needed: "2011.09.01" ends with part 2 and fails, and a
    // trailing dot leaves digits at 0 and fails.
    if (digits == 0 || part != numbers.size() - 1) return std::nullopt;
    return numbers;
}

bool IsNewerVersion(const std::wstring& running, const std::wstring& copy) {
    const auto mine = ParseVersion(running);
    const auto theirs = ParseVersion(copy);
    // std::array compares element by element, so [2011,9,1,9] < [2011,9,1,10], although "9" sorts
    // after "10" as text. An unreadable version on either side means no update.
    return mine && theirs && *mine < *theirs;
}

std::optional<std::string> UpdateBatchText(platform::SystemInfo& system,
                                           const std::wstring& installer, const std::wstring& copy,
                                           const std::wstring& batch) {
    const auto self = toolkit::QuotedForBatch(system, installer);
    const auto update = toolkit::QuotedForBatch(system, copy);
    const auto script = toolkit::QuotedForBatch(system, batch);
    if (!self || !update || !script) return std::nullopt;
    // The loop repeats del until the running installer has exited and released its file. Then the
    // copy replaces it and is removed, the new installer starts, and the batch deletes itself
    // last.
    const std::vector<std::wstring> lines = {
        L":TRY",
        L"del  " + *self,
        L"if exist " + *self + L" goto TRY",
        L"copy " + *update + L" " + *self,
        L"del  " + *update,
        *self,
        L"del  " + *script,
    };
    std::wstring text;
    for (const auto& line : lines) text += line + L"\r\n";
    return system.ToSystemCodePage(text);
}

bool CheckSetupUpdate(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    const RestoreCloseButton restore(ctx.window);
    const std::wstring installer = ctx.os.system.ModulePath();
    const std::wstring name = model::ExtractFileName(installer);
    const std::wstring caption = ctx.window.Form().caption;
    const std::wstring copy = ctx.state.SourceFolder + kCopyPrefix + name;
    // Only a copy fetched and checked in this run may replace the installer: a copy left in the
    // package's folder by an earlier run was never checked against this run's index.
    if (ctx.os.files.FileExists(copy) && !toolkit::DeleteFileOrJunction(ctx, copy)) return false;
    if (!toolkit::DownloadSetupFiles(ctx, server, caption, name, toolkit::DateCheck::On, L""))
        return false;
    // No copy after the download means there is nothing to replace the installer with, so the run
    // goes on with this one.
    if (!ctx.os.files.FileExists(copy)) return false;
    if (!ctx.state.SevenZipSetupFile.empty()) {
        ctx.messages.ShowError(model::Format(kPackageOutdated, {caption}));
        return true;
    }
    // FormCreate sets this label from the running module's file version, so both sides of the
    // comparison are file-version strings.
    const std::wstring running = ctx.window[VersionLabel].caption;
    if (!IsNewerVersion(running, toolkit::GetFileVersionString(ctx.os.files, copy))) return false;
    return HandOver(ctx, installer, copy);
}

}  // namespace dovani::core

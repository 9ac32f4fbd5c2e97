/*
 * Starts programs through the shell and logs each start and how it ended. Both public calls go
 * through Execute, which checks a path, shows the caption, opens the file and, when asked, waits
 * on the process in short slices while pumping window messages. Only ExecuteSetupPackage reads the
 * exit code, and only to mark that a restart is needed.
 */
#include "toolkit/ExecuteAndWait.h"

#include "model/Text.h"

namespace dovani::toolkit {

namespace {

const wchar_t* const kInstallingProgress = L"%s 설치 중...";
// Each wait lasts at most this long before the message pump runs again, so the window keeps
// answering during a long setup.
constexpr unsigned kWaitSliceMs = 50;

bool Execute(model::SetupContext& ctx, const std::wstring& fileName, const std::wstring& parameters,
             const std::wstring& caption, ProgramWindow window, WaitFor wait,
             std::optional<std::uint32_t>& exitCode) {
    ctx.Log(L"프로그램 실행: \"" + fileName + L"\" " + parameters +
            (window == ProgramWindow::Shown ? L" (창 표시" : L" (숨김") +
            (wait == WaitFor::End ? L", 끝날 때까지 기다림)" : L")"));
    // The failed existence test leaves "file not found" as the last error for the caller.
    if (model::Contains(fileName, L"\\") && !ctx.os.files.FileExists(fileName)) {
        ctx.Log(L"  실행하지 못함: 파일이 없습니다.");
        return false;
    }
    if (!caption.empty()) ctx.messages.ShowProgress(model::Format(kInstallingProgress, {caption}));
    auto start =
        ctx.os.processes.ShellOpen(L"open", fileName, parameters, window == ProgramWindow::Shown);
    if (!start.started) {
        ctx.Log(L"  실행하지 못함: " + ctx.os.system.SystemMessage(ctx.os.system.LastError()));
        return false;
    }
    // Without a handle the request went to a program already running: nothing to wait on.
    if (wait == WaitFor::End && start.process) {
        while (!start.process->Wait(kWaitSliceMs)) ctx.os.pump.ProcessMessages();
        const auto code = start.process->ExitCode();
        // exitCode is set only here, after waiting on a handle; it stays empty when nothing was
        // waited for, and may still be empty when ExitCode gives no value.
        exitCode = code;
        ctx.Log(L"  끝남: 종료 코드 " +
                (code ? std::to_wstring(*code) : std::wstring(L"알 수 없음")));
    } else {
        ctx.Log(start.process ? L"  시작됨 (기다리지 않음)"
                              : L"  이미 실행 중인 프로그램에 넘겨짐");
    }
    return true;  // the handle closes with `start`, also when not waiting
}

}  // namespace

bool ExecuteAndWait(model::SetupContext& ctx, const std::wstring& fileName,
                    const std::wstring& parameters, const std::wstring& caption,
                    ProgramWindow window, WaitFor wait) {
    std::optional<std::uint32_t> ignored;
    return Execute(ctx, fileName, parameters, caption, window, wait, ignored);
}

bool ExecuteSetupPackage(model::SetupContext& ctx, const std::wstring& fileName,
                         const std::wstring& parameters, const std::wstring& caption) {
    std::optional<std::uint32_t> exitCode;
    if (!Execute(ctx, fileName, parameters, caption, ProgramWindow::Shown, WaitFor::End,
                 exitCode)) {
        return false;
    }
    // The comparison is false for an empty optional, so a handed-over program or an unknown exit
    // code never marks a restart.
    if (exitCode == SuccessRestartRequired) {
        ctx.Log(L"  재시작해야 적용됩니다: " + model::ExtractFileName(fileName));
        // The flag is kept only when ctx.log is set; the log line above is written either way.
        if (ctx.log != nullptr) ctx.log->Record().restartNeeded = true;
    }
    return true;
}

}  // namespace dovani::toolkit

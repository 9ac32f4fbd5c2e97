#include "toolkit/ExecuteAndWait.h"

#include "model/Text.h"

namespace dovani::toolkit {

namespace {

const wchar_t* const kInstallingProgress = L"%s 설치 중...";
constexpr unsigned kWaitSliceMs = 50;

}  // namespace

bool ExecuteAndWait(model::SetupContext& ctx, const std::wstring& fileName,
                    const std::wstring& parameters, const std::wstring& caption,
                    ProgramWindow window, WaitFor wait) {
    // The failed existence test leaves "file not found" as the last error for the caller.
    if (model::Contains(fileName, L"\\") && !ctx.os.files.FileExists(fileName)) return false;
    if (!caption.empty()) ctx.messages.ShowProgress(model::Format(kInstallingProgress, {caption}));
    auto start =
        ctx.os.processes.ShellOpen(L"open", fileName, parameters, window == ProgramWindow::Shown);
    if (!start.started) return false;
    // Without a handle the request went to a program already running: nothing to wait on.
    if (wait == WaitFor::End && start.process) {
        while (!start.process->Wait(kWaitSliceMs)) ctx.os.pump.ProcessMessages();
    }
    return true;  // the handle closes with `start`, also when not waiting
}

}  // namespace dovani::toolkit

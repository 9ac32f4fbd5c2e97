/*
 * Turns how a run ended into the process exit code an unattended deployment sees, giving each
 * failed step its own code from its place in the fixed chain.
 */
#include "core/ExitCodes.h"

#include <array>

namespace dovani::core {

namespace {

// Names and order must match StandardInstallChain; a name not listed here gets the bare base code.
constexpr std::array<const wchar_t*, 10> kChainOrder = {
    L"InstallDotNetFramework", L"InstallWindowsInstaller",
    L"InstallPowerShell",      L"InstallSQLEngine",
    L"InstallSQLDBFile",       L"InstallProgramFiles",
    L"InstallVANModule",       L"InstallFonts",
    L"InstallExtraComponents", L"SetupEnvironment",
};

}  // namespace

int StepFailedCode(const std::wstring& step) {
    for (std::size_t i = 0; i < kChainOrder.size(); ++i) {
        // Example: InstallSQLEngine is index 3, so 20 + 3 + 1 = 24; SetupEnvironment gives 30.
        if (step == kChainOrder[i]) return exitcode::StepFailedBase + static_cast<int>(i) + 1;
    }
    return exitcode::StepFailedBase;
}

int ExitCodeFor(const model::RunRecord& record) {
    using End = model::RunRecord::End;
    // A started restart takes precedence over every end the record holds.
    if (record.restartStarted) return exitcode::RestartStarted;
    switch (record.end) {
        case End::Completed:
            return record.restartNeeded ? exitcode::DoneRestartNeeded : exitcode::Done;
        case End::FolderStopped:
            return exitcode::FolderRefused;
        case End::StepFailed:
            return StepFailedCode(record.failedStep);
        case End::StepError:
            return exitcode::StepError;
        case End::NotRun:
            // A run that never reached the chain falls through to Failed (1).
            break;
    }
    return exitcode::Failed;
}

}  // namespace dovani::core

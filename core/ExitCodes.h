#pragma once

#include "model/SetupLog.h"

namespace dovani::core {

// What an unattended run returns to the deployment tool that started it. The interactive program
// always ends with 0, as it always did.
namespace exitcode {
inline constexpr int Done = 0;
inline constexpr int DoneRestartNeeded = 3010;  // done; takes effect after a restart
inline constexpr int RestartStarted = 1641;     // Windows is restarting; the run goes on after it
inline constexpr int Failed = 1;                // ended before the installation could run
inline constexpr int WindowsNotSupported = 10;  // older than Windows XP SP2
inline constexpr int WindowsNotKorean = 11;     // not a Korean Windows
inline constexpr int FolderRefused = 12;        // folder missing, not creatable, or not the
                                                // earlier installation's folder
inline constexpr int StepFailedBase = 20;       // + the step's place in the chain (1 to 10)
inline constexpr int StepError = 40;            // an error that no step caught (the system
                                                // refused a registry write, a COM registration)
inline constexpr int BadArguments = 1639;       // the command line was refused; nothing changed
}  // namespace exitcode

// The exit code for a run that got as far as the installation driver.
int ExitCodeFor(const model::RunRecord& record);

// The exit code for a failure of the step so named: its place in the chain, 1 for
// InstallDotNetFramework up to 10 for SetupEnvironment, added to StepFailedBase.
int StepFailedCode(const std::wstring& step);

}  // namespace dovani::core

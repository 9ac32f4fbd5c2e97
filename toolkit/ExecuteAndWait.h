#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/SetupContext.h"

namespace dovani::toolkit {

// Whether the started program's window shows.
enum class ProgramWindow : bool { Hidden = false, Shown = true };
// Whether the call returns at once or only after the program has ended.
enum class WaitFor : bool { Nothing = false, End = true };

// The one way the installer starts another program: the shell opens it, and with `wait` the
// call returns only after it has ended, keeping the window responsive meanwhile. True when the
// shell started the program; its exit code is never judged here, callers test the outcome
// themselves. A file named with a folder must exist; a bare name is found on the search path.
// A non-empty caption goes on the progress line as "<caption> 설치 중...".
bool ExecuteAndWait(model::SetupContext& ctx, const std::wstring& fileName,
                    const std::wstring& parameters, const std::wstring& caption,
                    ProgramWindow window, WaitFor wait);

// The exit code of a Windows Installer-style setup that is done but takes effect only after a
// restart it was told not to make itself ("/norestart").
inline constexpr std::uint32_t SuccessRestartRequired = 3010;

// A Microsoft setup package, shown and waited for, as ExecuteAndWait runs it. When it ends with
// SuccessRestartRequired the run records that a restart is needed; whether it did its work is
// still for the caller's own test to say.
bool ExecuteSetupPackage(model::SetupContext& ctx, const std::wstring& fileName,
                         const std::wstring& parameters, const std::wstring& caption);

}  // namespace dovani::toolkit

#pragma once

#include "platform/Processes.h"

namespace dovani::win32 {

// Starts programs through the shell and waits on their process handles.
class Win32Processes final : public platform::Processes {
  public:
    platform::ShellStart ShellOpen(const std::wstring& verb, const std::wstring& file,
                                   const std::wstring& parameters, bool show) override;
    bool StartHiddenIdle(const std::wstring& commandLine) override;
};

}  // namespace dovani::win32

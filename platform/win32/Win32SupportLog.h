/*
 * Declares the Windows support log; file_ owns the log file's handle and is empty until Open
 * succeeds.
 */
#pragma once

#include "platform/SupportLog.h"
#include "platform/win32/Handles.h"

namespace dovani::win32 {

class Win32SupportLog final : public platform::SupportLog {
  public:
    std::wstring CommonDataFolder() override;
    platform::LocalTime Now() override;
    bool Open(const std::wstring& path) override;
    void WriteLine(const std::wstring& line) override;
    void RemoveOldLogs(const std::wstring& folder, const std::wstring& prefix,
                       std::size_t keep) override;

  private:
    // Writes the bytes as given, with no encoding or line end added.
    void WriteBytes(const std::string& bytes);

    UniqueHandle file_;
};

}  // namespace dovani::win32

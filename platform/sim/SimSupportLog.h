#pragma once

#include <string>
#include <vector>

#include "platform/SupportLog.h"
#include "platform/sim/SimFileSystem.h"

namespace dovani::sim {

// UTF-8 of a text, as the log files hold it.
std::string ToUtf8(const std::wstring& text);

// The support log on the simulated PC: the files land in its file system (byte-order mark and
// UTF-8, as on Windows), and the lines of the current log can be read back directly.
class SimSupportLog final : public platform::SupportLog {
  public:
    explicit SimSupportLog(SimFileSystem& files) : files_(files) {}

    // Laying out the PC.
    std::wstring commonDataFolder = L"C:\\ProgramData";
    platform::LocalTime now{2026, 12, 16, 9, 30, 0};

    // What the installer wrote.
    const std::wstring& Path() const { return path_; }
    const std::vector<std::wstring>& Lines() const { return lines_; }
    // Every line any simulated PC of this test program wrote: the tests search it for secrets.
    static const std::vector<std::wstring>& EveryLine();

    std::wstring CommonDataFolder() override { return commonDataFolder; }
    platform::LocalTime Now() override { return now; }
    bool Open(const std::wstring& path) override;
    void WriteLine(const std::wstring& line) override;
    void RemoveOldLogs(const std::wstring& folder, const std::wstring& prefix,
                       std::size_t keep) override;

  private:
    SimFileSystem& files_;
    std::wstring path_;
    std::vector<std::wstring> lines_;
};

}  // namespace dovani::sim

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/SystemInfo.h"

namespace dovani::sim {

// What a program does when the simulated shell starts it. A test fills one per program it expects.
struct SimProgram {
    std::uint32_t exitCode = 0;
    // How many timed waits the program outlasts before it ends; 0 ends it at its start.
    unsigned runSlices = 0;
    // Its work on the PC (files, registry, services), done when it ends.
    std::function<void()> effect;
    // The shell refuses to start it, leaving this last-error code.
    std::optional<std::uint32_t> startError;
    // The shell hands the request to a running copy and returns no process handle.
    bool noProcessHandle = false;
};

// One request to the shell, as the simulated PC saw it.
struct SimStart {
    std::wstring verb;
    std::wstring file;
    std::wstring parameters;
    bool shown = false;
    bool started = false;
    bool waited = false;      // someone waited until the program had ended
    unsigned waitSlices = 0;  // timed waits that found it still running
    bool handleClosed = false;
};

// The shell and the process table of the simulated PC.
class SimProcesses : public platform::Processes {
  public:
    // Windows' own tools ("net", "netsh", "regsvr32.exe", "regedit.exe") are on the search path.
    SimProcesses(platform::FileSystem& files, platform::SystemInfo& system);

    // The behaviour of a program, by its full path or by its bare file name (case is ignored);
    // the full path wins. A program without an entry ends at once with exit code 0.
    void SetProgram(const std::wstring& fileOrName, SimProgram program);
    // A bare name the shell finds on the search path ("net", "regsvr32.exe"). Names with a
    // folder are found in the PC's files instead.
    void AddSearchPathName(const std::wstring& name);

    // Every shell request in order, with what became of it so far.
    std::vector<SimStart> Starts() const;
    const std::vector<std::wstring>& HiddenIdleStarts() const { return hiddenIdle_; }
    void ClearLog();

    platform::ShellStart ShellOpen(const std::wstring& verb, const std::wstring& file,
                                   const std::wstring& parameters, bool show) override;
    bool StartHiddenIdle(const std::wstring& commandLine) override;
    // Makes every later hidden start fail with this last-error code.
    void FailHiddenIdleStarts(std::uint32_t error) { hiddenIdleError_ = error; }

  private:
    class SimProcess;

    bool CanFind(const std::wstring& file);
    SimProgram Lookup(const std::wstring& file) const;

    platform::FileSystem& files_;
    platform::SystemInfo& system_;
    std::map<std::wstring, SimProgram> programs_;  // keys in lower case
    std::set<std::wstring> searchPath_;            // lower case
    // Shared with the process objects, which note their waits and their closing.
    std::vector<std::shared_ptr<SimStart>> starts_;
    std::vector<std::wstring> hiddenIdle_;
    std::optional<std::uint32_t> hiddenIdleError_;
};

}  // namespace dovani::sim

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dovani::platform {

// A program the shell started. Destroying the object closes its handle; the program itself goes
// on running.
class Process {
  public:
    virtual ~Process() = default;
    // Waits at most the given time; true once the program has ended.
    virtual bool Wait(unsigned milliseconds) = 0;
    // The program's exit code once it has ended; empty while it runs.
    virtual std::optional<std::uint32_t> ExitCode() = 0;
};

// What the shell's open request gave back.
struct ShellStart {
    // False when the shell could not start the file; the last-error code then tells why.
    bool started = false;
    // Empty when the shell handed the request to a program that was already running.
    std::unique_ptr<Process> process;
};

// Starting other programs.
class Processes {
  public:
    virtual ~Processes() = default;

    // ShellExecuteExW with the given verb, owned by the active window. A file without a folder is
    // looked up on the search path by the shell. `show` false starts the program hidden.
    virtual ShellStart ShellOpen(const std::wstring& verb, const std::wstring& file,
                                 const std::wstring& parameters, bool show) = 0;

    // CreateProcessW of a command line, hidden and at idle priority, with both handles closed at
    // once. False when the process could not be created.
    virtual bool StartHiddenIdle(const std::wstring& commandLine) = 0;
};

}  // namespace dovani::platform

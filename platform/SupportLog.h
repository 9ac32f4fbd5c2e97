#pragma once

#include <cstddef>
#include <string>

namespace dovani::platform {

// A local date and time, as the log's names and lines show it.
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The support log's file: one plain-text file per run, UTF-8 with a byte-order mark so that
// Notepad on a Korean Windows shows it, written line by line so that a run that dies still
// leaves what it did.
class SupportLog {
  public:
    virtual ~SupportLog() = default;
    // The folder for data of all users (CSIDL_COMMON_APPDATA), without a trailing backslash;
    // empty when the system gives none.
    virtual std::wstring CommonDataFolder() = 0;
    virtual LocalTime Now() = 0;
    // Starts a new log at `path`, creating its folder; a file already there is replaced. False
    // when the file cannot be created: the run goes on without a log.
    virtual bool Open(const std::wstring& path) = 0;
    // Appends one line; the line break is added here.
    virtual void WriteLine(const std::wstring& line) = 0;
    // Keeps the `keep` last of the files in `folder` (ending in a backslash) whose names start with
    // `prefix` and end in
    // ".log" (in name order, which is the order of their time stamps) and deletes the others.
    virtual void RemoveOldLogs(const std::wstring& folder, const std::wstring& prefix,
                               std::size_t keep) = 0;
};

}  // namespace dovani::platform

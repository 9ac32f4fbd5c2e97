#pragma once

#include <string>
#include <vector>

#include "platform/SupportLog.h"
#include "platform/SystemInfo.h"

namespace dovani::model {

// How the installation run ended, as far as the driver got: what the log's last lines tell and
// what an unattended run turns into its exit code.
struct RunRecord {
    enum class End {
        NotRun,         // the driver never ran (or the start-up ended the program)
        Completed,      // every step passed
        FolderStopped,  // the installation folder was missing, refused or not created
        StepFailed,     // a step reported its failure; `failedStep` names it
        StepError,      // an error that no step caught ended the chain inside `failedStep`
    };
    End end = End::NotRun;
    std::wstring failedStep;
    bool restartStarted = false;  // the installer asked Windows to restart
    bool restartNeeded = false;   // a component takes effect only after a restart
};

// The support log of one run: time-stamped lines a technician reads after the fact. Every
// password the run knows is replaced by a fixed mask wherever it appears in a line, whatever
// wrote the line (a command line, a message, a setting). Writing never disturbs the last-error
// code that the line may be about.
class SetupLog {
  public:
    static constexpr const wchar_t* Mask = L"********";
    static constexpr const wchar_t* FilePrefix = L"DovaniShopSetup-";
    static constexpr std::size_t KeptLogs = 10;

    // Without a sink nothing is written.
    SetupLog(platform::SupportLog* sink, platform::SystemInfo& system)
        : sink_(sink), system_(system) {}
    SetupLog(const SetupLog&) = delete;
    SetupLog& operator=(const SetupLog&) = delete;

    // The fixed folder of the logs: below the data folder of all users, which outlives the
    // working folder and the installation folder alike. Ends in a backslash; empty when the
    // system gives no such folder.
    std::wstring Folder();
    // Starts the log: at `path` when given, otherwise as a new file named with the date and time
    // in Folder(), whose oldest logs then go. False when no file could be created.
    bool Start(const std::wstring& path = {});
    bool Started() const { return !path_.empty(); }
    const std::wstring& Path() const { return path_; }

    // A password of this run: never written, wherever it turns up.
    void AddSecret(const std::wstring& secret);
    std::wstring Masked(std::wstring text) const;

    // One line, with the time in front; line breaks inside it become " | ".
    void Write(const std::wstring& line);

    RunRecord& Record() { return record_; }
    const RunRecord& Record() const { return record_; }

  private:
    platform::SupportLog* sink_;
    platform::SystemInfo& system_;
    std::wstring path_;
    std::vector<std::wstring> secrets_;
    RunRecord record_;
};

}  // namespace dovani::model

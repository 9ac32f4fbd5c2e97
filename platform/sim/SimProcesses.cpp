/*
 * Simulates the shell's process starts. ShellOpen logs each request in a shared SimStart record
 * and checks that the file can be found. It then looks up the file's SimProgram, and either runs
 * the program's effect at once or hands back a SimProcess. That process counts down timed waits
 * and writes its waits and its handle closing into the same record. It runs the program's effect
 * when it ends, so Starts() shows what the logic did with each process.
 */
#include "platform/sim/SimProcesses.h"

#include "platform/ErrorCodes.h"
#include "platform/sim/SimNames.h"

namespace dovani::sim {

namespace err = platform::err;

namespace {

// Takes what follows the last backslash or colon: "C:\x\setup.exe" gives "setup.exe".
std::wstring FileNameOf(const std::wstring& path) {
    const auto pos = path.find_last_of(L"\\:");
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

}  // namespace

// A running simulated program: it outlasts a set number of timed waits, then does its work.
class SimProcesses::SimProcess : public platform::Process {
  public:
    SimProcess(SimProgram program, std::shared_ptr<SimStart> record)
        : program_(std::move(program)), record_(std::move(record)) {
        // With runSlices 0 the program ends here, so its effect runs before ShellOpen returns.
        if (program_.runSlices == 0) End();
    }
    ~SimProcess() override { record_->handleClosed = true; }

    // Worked example with runSlices 2: the first and second waits each count a slice and return
    // false, and the third ends the program and returns true. A zero timeout only polls and never
    // moves the count on.
    bool Wait(unsigned milliseconds) override {
        if (!ended_ && milliseconds > 0) {
            if (remaining_ == 0) {
                End();
            } else {
                --remaining_;
                ++record_->waitSlices;
            }
        }
        if (ended_) record_->waited = true;
        return ended_;
    }

    std::optional<std::uint32_t> ExitCode() override {
        if (!ended_) return std::nullopt;
        return program_.exitCode;
    }

  private:
    void End() {
        ended_ = true;
        if (program_.effect) program_.effect();
    }

    SimProgram program_;
    std::shared_ptr<SimStart> record_;
    // Initialized from program_, which is declared above it, so the order of these members
    // matters.
    unsigned remaining_ = program_.runSlices;
    bool ended_ = false;
};

SimProcesses::SimProcesses(platform::FileSystem& files, platform::SystemInfo& system)
    : files_(files), system_(system) {
    for (const wchar_t* name :
         {L"net", L"net.exe", L"netsh", L"netsh.exe", L"regsvr32.exe", L"regedit.exe"}) {
        AddSearchPathName(name);
    }
}

void SimProcesses::SetProgram(const std::wstring& fileOrName, SimProgram program) {
    programs_[FoldCase(fileOrName)] = std::move(program);
}

void SimProcesses::AddSearchPathName(const std::wstring& name) {
    searchPath_.insert(FoldCase(name));
}

std::vector<SimStart> SimProcesses::Starts() const {
    std::vector<SimStart> out;
    for (const auto& start : starts_) out.push_back(*start);
    return out;
}

void SimProcesses::ClearLog() {
    starts_.clear();
    hiddenIdle_.clear();
}

bool SimProcesses::CanFind(const std::wstring& file) {
    // A name with a backslash is checked as a path. A bare name is tried on the search path, then
    // in the current directory.
    if (file.find(L'\\') != std::wstring::npos) return files_.FileExists(file);
    if (searchPath_.contains(FoldCase(file))) return true;
    std::wstring folder = files_.CurrentDirectory();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return files_.FileExists(folder + file);
}

SimProgram SimProcesses::Lookup(const std::wstring& file) const {
    if (auto it = programs_.find(FoldCase(file)); it != programs_.end()) return it->second;
    const auto name = FoldCase(FileNameOf(file));
    if (auto it = programs_.find(name); it != programs_.end()) return it->second;
    return {};
}

platform::ShellStart SimProcesses::ShellOpen(const std::wstring& verb, const std::wstring& file,
                                             const std::wstring& parameters, bool show) {
    // The start is logged before any check, so a refused request still shows in Starts(), with
    // started false.
    auto record = std::make_shared<SimStart>(SimStart{verb, file, parameters, show});
    starts_.push_back(record);
    if (!CanFind(file)) {
        system_.SetLastError(err::FileNotFound);
        return {};
    }
    SimProgram program = Lookup(file);
    if (program.startError) {
        system_.SetLastError(*program.startError);
        return {};
    }
    record->started = true;
    // No process object is made here, so the record is marked closed at once and the effect runs
    // immediately.
    if (program.noProcessHandle) {
        record->handleClosed = true;
        if (program.effect) program.effect();
        return {true, nullptr};
    }
    return {true, std::make_unique<SimProcess>(std::move(program), record)};
}

bool SimProcesses::StartHiddenIdle(const std::wstring& commandLine) {
    if (hiddenIdleError_) {
        system_.SetLastError(*hiddenIdleError_);
        return false;
    }
    hiddenIdle_.push_back(commandLine);
    return true;
}

}  // namespace dovani::sim

// Starting programs through the shell, waiting on them, and ExecuteAndWait on a real Windows.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "model/Messages.h"
#include "model/SetupContext.h"
#include "platform/win32/Win32ComLibraries.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Fonts.h"
#include "platform/win32/Win32HttpClient.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32Power.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32ProfileFiles.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32SignatureCheckAndHold.h"
#include "platform/win32/Win32SqlClient.h"
#include "platform/win32/Win32SystemInfo.h"
#include "platform/win32/Win32WindowsFinder.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"
#include "toolkit/ExecuteAndWait.h"

namespace dovani::win32::test {
namespace {

// The bare name is what ABareNameIsFoundByTheShell passes to the shell.
constexpr const wchar_t* kProbeName = L"process_probe.exe";
// Generous limits for conditions that a slow Wine start may delay; never a fixed sleep.
constexpr int kWaitSlices = 1200;  // 60 seconds in 50-millisecond slices

std::wstring Probe() {
    return ProgramFolder() + L"\\" + kProbeName;
}

// Polls in 50 ms slices for up to 60 seconds and returns as soon as Wait reports the end.
bool WaitForEnd(platform::Process& process) {
    for (int i = 0; i < kWaitSlices; ++i) {
        if (process.Wait(50)) return true;
    }
    return false;
}

bool WaitForFile(const std::wstring& path) {
    for (int i = 0; i < kWaitSlices; ++i) {
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        ::Sleep(50);
    }
    return false;
}

// Opens without sharing, so the open fails while the probe still holds the file; an empty read
// also retries. After 60 seconds it gives up and returns an empty string.
std::string ReadMarker(const std::wstring& path) {
    // The probe may still hold the file for a moment after it appears.
    for (int i = 0; i < kWaitSlices; ++i) {
        HANDLE file =
            ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char text[128] = {};
            DWORD read = 0;
            ::ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
            ::CloseHandle(file);
            if (read > 0) return std::string(text, read);
        }
        ::Sleep(50);
    }
    return {};
}

// Temporary paths such as "idle marker.txt" contain spaces; quoting keeps each one a single
// argument.
std::wstring Quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

// Counts the message-processing slices of a wait.
class CountingPump final : public platform::MessagePump {
  public:
    // Counts each slice before passing it on, so a test can tell whether the wait pumped messages.
    void ProcessMessages() override {
        ++count;
        real.ProcessMessages();
    }
    void Sleep(unsigned milliseconds) override { real.Sleep(milliseconds); }
    Win32MessagePump real;
    int count = 0;
};

class Win32ProcessesTest : public TempFolderTest {
  protected:
    Win32Processes processes;
};

TEST_F(Win32ProcessesTest, AProgramEndingWithCodeOneIsWaitedForAndReportsIt) {
    auto start = processes.ShellOpen(L"open", Probe(), L"exit=1", false);
    ASSERT_TRUE(start.started);
    ASSERT_TRUE(start.process);
    ASSERT_TRUE(WaitForEnd(*start.process));
    EXPECT_EQ(start.process->ExitCode(), 1u);
}

TEST_F(Win32ProcessesTest, ARunningProgramHasNoExitCodeYet) {
    auto start = processes.ShellOpen(L"open", Probe(), L"sleep=1000", false);
    ASSERT_TRUE(start.process);
    // Wait(0) only polls; during the probe's 1000 ms sleep there is no exit code yet.
    EXPECT_FALSE(start.process->Wait(0));
    EXPECT_EQ(start.process->ExitCode(), std::nullopt);
    ASSERT_TRUE(WaitForEnd(*start.process));
    EXPECT_EQ(start.process->ExitCode(), 0u);
}

TEST_F(Win32ProcessesTest, TheShowModeReachesTheStartedProgram) {
    struct Case {
        bool show;
        const char* expected;
    };
    // Hidden must reach the probe as wShowWindow 0 and shown as 1; the trailing space keeps
    // "show=1" from matching a longer number.
    for (const Case c : {Case{false, "show=0 "}, Case{true, "show=1 "}}) {
        const std::wstring marker = PathOf(c.show ? L"shown.txt" : L"hidden.txt");
        auto start = processes.ShellOpen(L"open", Probe(), Quoted(L"marker=" + marker), c.show);
        ASSERT_TRUE(start.process);
        ASSERT_TRUE(WaitForEnd(*start.process));
        EXPECT_THAT(ReadMarker(marker), ::testing::StartsWith(c.expected));
    }
}

// Wine keeps every process at normal priority, whatever it was created with.
bool UnderWine() {
    // Wine marks itself with a wine_get_version export from ntdll.
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(Win32ProcessesTest, AHiddenIdleStartRunsTheCommandLineHiddenAtIdlePriority) {
    const std::wstring marker = PathOf(L"idle marker.txt");
    // A whole command line is passed, so the program path and the argument are quoted separately.
    ASSERT_TRUE(processes.StartHiddenIdle(Quoted(Probe()) + L" " + Quoted(L"marker=" + marker)));
    ASSERT_TRUE(WaitForFile(marker));
    const std::string reported = ReadMarker(marker);
    EXPECT_THAT(reported, ::testing::StartsWith("show=0 "));
    // The priority is checked only on Windows; the probe writes the class as a decimal number.
    if (!UnderWine()) EXPECT_EQ(reported, "show=0 priority=" + std::to_string(IDLE_PRIORITY_CLASS));
}

TEST_F(Win32ProcessesTest, AMissingProgramIsNotStarted) {
    // A missing program makes StartHiddenIdle return false.
    EXPECT_FALSE(processes.StartHiddenIdle(Quoted(PathOf(L"missing.exe"))));
}

// ExecuteAndWait with the real adapters.
class ExecuteAndWaitOnWindows : public TempFolderTest {
  protected:
    // Turns the two flags into ExecuteAndWait's enums and runs it through ctx, which holds the
    // real adapters below.
    bool Run(const std::wstring& file, const std::wstring& parameters, const std::wstring& caption,
             bool show, bool wait) {
        return toolkit::ExecuteAndWait(
            ctx, file, parameters, caption,
            show ? toolkit::ProgramWindow::Shown : toolkit::ProgramWindow::Hidden,
            wait ? toolkit::WaitFor::End : toolkit::WaitFor::Nothing);
    }

    Win32SystemInfo system;
    Win32FileSystem files;
    Win32Registry registry;
    Win32Dialogs dialogs;
    CountingPump pump;
    Win32Processes processes;
    Win32HttpClient http{pump};
    Win32SignatureCheckAndHold checkAndHold;
    Win32ShellLinks shellLinks;
    Win32ComLibraries comLibraries;
    Win32ProfileFiles profiles;
    Win32Services services;
    Win32SqlClient sql;
    Win32Fonts fonts;
    Win32Power power;
    Win32WindowsFinder windows;
    // Built from the members declared above. Members are initialized in declaration order, so
    // those members must stay above os.
    platform::Platform os{system, files,        registry,   dialogs,      pump,     processes,
                          http,   checkAndHold, shellLinks, comLibraries, profiles, services,
                          sql,    fonts,        power,      windows};
    model::SetupState state;
    model::WindowModel window;
    model::Messages messages{dialogs, window};
    // Depends on os, state, window and messages, so it must come after them.
    model::SetupContext ctx{os, state, window, messages};
};

TEST_F(ExecuteAndWaitOnWindows, WaitingReturnsOnlyAfterTheProgramHasEndedAndPumpsMeanwhile) {
    const std::wstring marker = PathOf(L"after a second.txt");
    // With waiting on, the call returns only after the probe has slept its 1000 ms and written the
    // marker, so the marker exists at once.
    EXPECT_TRUE(Run(Probe(), L"sleep=1000 " + Quoted(L"marker=" + marker), L"Probe", false, true));
    EXPECT_NE(::GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    // The wait pumped messages at least once.
    EXPECT_GT(pump.count, 0);
    // The progress label shows the given caption followed by a fixed suffix.
    EXPECT_EQ(window[model::ProgressLabel].caption, L"Probe 설치 중...");
}

TEST_F(ExecuteAndWaitOnWindows, WithoutWaitingItReturnsWhileTheProgramStillRuns) {
    const std::wstring marker = PathOf(L"later.txt");
    // Without waiting, the call returns while the probe still sleeps: the marker is missing and
    // the pump never ran.
    EXPECT_TRUE(Run(Probe(), L"sleep=1000 " + Quoted(L"marker=" + marker), L"", false, false));
    EXPECT_EQ(::GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(pump.count, 0);
    EXPECT_TRUE(WaitForFile(marker));  // let it end before the folder goes
}

TEST_F(ExecuteAndWaitOnWindows, AnExitCodeOfOneStillCountsAsStarted) {
    // The probe's exit code of 1 still makes the result true.
    EXPECT_TRUE(Run(Probe(), L"exit=1", L"", false, true));
}

TEST_F(ExecuteAndWaitOnWindows, AMissingPathIsNeitherStartedNorShown) {
    window.SetCaption(model::ProgressLabel, L"before");
    // The shell's not-found code stays in the last error, and the label keeps "before", so no
    // caption is shown for a program that never starts.
    EXPECT_FALSE(Run(PathOf(L"missing.exe"), L"", L"Missing", true, true));
    EXPECT_THAT(::GetLastError(), ::testing::AnyOf(ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(window[model::ProgressLabel].caption, L"before");
}

TEST_F(ExecuteAndWaitOnWindows, ABareNameIsFoundByTheShell) {
    // The shell looks in the starting program's folder first, where the probe lies.
    const std::wstring marker = PathOf(L"found.txt");
    EXPECT_TRUE(Run(kProbeName, Quoted(L"marker=" + marker), L"", false, true));
    EXPECT_NE(::GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace dovani::win32::test

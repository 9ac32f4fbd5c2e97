/*
 * Tests toolkit::ExecuteAndWait on the simulated PC. A program is started through the shell with
 * the open verb, either shown or hidden. The call then either waits for it in slices, running the
 * message pump once per slice, or returns while it runs; in both cases the process handle is
 * closed afterwards. The result is true once the shell accepts the request, whatever the exit
 * code. It is false, with the last error left set, when the path is missing or the shell refuses.
 * A last test checks the simulated process on its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/SelectionTestSupport.h"
#include "toolkit/ExecuteAndWait.h"

namespace dovani::testing {
namespace {

using sim::SimProgram;

// Builds a SimProgram through a lambda, so each test sets only the fields it cares about and
// leaves the rest at their defaults.
template <typename Fill>
SimProgram Program(Fill fill) {
    SimProgram program;
    fill(program);
    return program;
}

// SetUp creates this file, so tests that start it get past the existence check; programs can be
// registered under this full path or under the bare file name.
constexpr const wchar_t* kSetup = L"C:\\Setup\\WindowsInstaller-KB942288-v3-x86.exe";

class ExecuteAndWaitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app.pc.files.AddFolder(L"C:\\Setup");
        app.pc.files.AddFile(kSetup);
        // The "before" caption lets tests see whether the call replaced the progress line.
        app.window().SetCaption(model::ProgressLabel, L"before");
    }
    void TearDown() override { app.ExpectDialogsDone(); }

    bool Run(const std::wstring& file, const std::wstring& caption, bool show, bool wait,
             const std::wstring& parameters = L"/quiet /norestart") {
        return toolkit::ExecuteAndWait(
            app.ctx(), file, parameters, caption,
            show ? toolkit::ProgramWindow::Shown : toolkit::ProgramWindow::Hidden,
            wait ? toolkit::WaitFor::End : toolkit::WaitFor::Nothing);
    }
    std::wstring Progress() { return app[model::ProgressLabel].caption; }
    std::vector<sim::SimStart> Starts() { return app.pc.processes.Starts(); }

    InstallerOnPc app;
};

TEST_F(ExecuteAndWaitTest, WaitsInSlicesThatKeepTheWindowResponsiveThenClosesTheHandle) {
    bool installed = false;
    app.pc.processes.SetProgram(kSetup, Program([&](SimProgram& p) {
                                    p.runSlices = 3;
                                    p.effect = [&] { installed = true; };
                                }));
    EXPECT_TRUE(Run(kSetup, L"Microsoft Windows Installer 4.5", true, true));
    EXPECT_TRUE(installed);
    // The program runs for three slices, so the pump runs three times, once per slice, before the
    // call returns.
    EXPECT_EQ(app.pc.pump.ProcessCount(), 3);
    EXPECT_EQ(Progress(), L"Microsoft Windows Installer 4.5 설치 중...");
    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].verb, L"open");
    EXPECT_EQ(starts[0].file, kSetup);
    EXPECT_EQ(starts[0].parameters, L"/quiet /norestart");
    EXPECT_TRUE(starts[0].shown);
    EXPECT_TRUE(starts[0].waited);
    EXPECT_EQ(starts[0].waitSlices, 3u);
    EXPECT_TRUE(starts[0].handleClosed);
}

TEST_F(ExecuteAndWaitTest, WithoutWaitingItReturnsWhileTheProgramRunsAndStillClosesTheHandle) {
    // The program is registered by bare file name, yet the start by full path still finds it, as
    // the missing handle-close or waits would otherwise show.
    app.pc.processes.SetProgram(L"WindowsInstaller-KB942288-v3-x86.exe",
                                Program([&](SimProgram& p) { p.runSlices = 100; }));
    EXPECT_TRUE(Run(kSetup, L"", false, false));
    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FALSE(starts[0].waited);
    EXPECT_FALSE(starts[0].shown);
    EXPECT_TRUE(starts[0].handleClosed);
    EXPECT_EQ(app.pc.pump.ProcessCount(), 0);
    EXPECT_EQ(Progress(), L"before") << "an empty caption leaves the progress line";
}

TEST_F(ExecuteAndWaitTest, AMissingPathIsNotStartedAndLeavesFileNotFound) {
    EXPECT_FALSE(Run(L"C:\\Setup\\missing.exe", L"Microsoft .NET Framework 3.5 SP1", true, true));
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(Progress(), L"before");
    // The path is checked before the shell is asked, so no start is recorded; last error 2 is the
    // file-not-found the test name states.
    EXPECT_EQ(app.pc.system.LastError(), 2u);
}

TEST_F(ExecuteAndWaitTest, ABareNameIsLeftToTheShellsSearchPath) {
    EXPECT_TRUE(Run(L"net", L"", false, true, L"stop MSSQLSERVER"));
    // An unknown bare name still reaches the shell and is recorded as a start with started false;
    // that is why three starts are counted below.
    EXPECT_FALSE(Run(L"nosuchtool", L"", false, true, L""));
    EXPECT_EQ(app.pc.system.LastError(), 2u);
    app.pc.processes.AddSearchPathName(L"nosuchtool");
    EXPECT_TRUE(Run(L"nosuchtool", L"", false, true, L""));
    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].parameters, L"stop MSSQLSERVER");
    EXPECT_FALSE(starts[1].started);
}

TEST_F(ExecuteAndWaitTest, AnExitCodeOfFailureStillCountsAsStarted) {
    app.pc.processes.SetProgram(kSetup, Program([&](SimProgram& p) { p.exitCode = 1; }));
    EXPECT_TRUE(Run(kSetup, L"", true, true));
}

TEST_F(ExecuteAndWaitTest, AShellRefusalIsFalseWithTheShellsError) {
    app.pc.processes.SetProgram(kSetup, Program([&](SimProgram& p) {
                                    p.startError = 1155u;
                                }));  // no application associated
    EXPECT_FALSE(Run(kSetup, L"", true, true));
    EXPECT_EQ(app.pc.system.LastError(), 1155u);
}

TEST_F(ExecuteAndWaitTest, ARequestHandedToARunningProgramReturnsAtOnce) {
    // Without a process handle there is nothing to wait on, so the call returns true at once and
    // the pump never runs.
    app.pc.processes.SetProgram(kSetup, Program([&](SimProgram& p) { p.noProcessHandle = true; }));
    EXPECT_TRUE(Run(kSetup, L"", true, true));
    EXPECT_EQ(app.pc.pump.ProcessCount(), 0);
}

TEST(SimProcesses, AProgramEndsAfterItsSlicesAndGivesItsExitCode) {
    sim::SimPc pc(sim::WindowsPreset::Win7x86);
    pc.processes.SetProgram(L"net", Program([&](SimProgram& p) {
                                p.exitCode = 2;
                                p.runSlices = 1;
                            }));
    // "NET" matches the program registered as "net", so the simulated name match ignores case.
    auto start = pc.processes.ShellOpen(L"open", L"NET", L"start MSSQLSERVER", false);
    ASSERT_TRUE(start.started);
    ASSERT_TRUE(start.process);
    EXPECT_EQ(start.process->ExitCode(), std::nullopt);
    // With one run slice, the first 50 ms wait finds the program still running and its exit code
    // still empty; the second wait sees it end.
    EXPECT_FALSE(start.process->Wait(50));
    EXPECT_TRUE(start.process->Wait(50));
    EXPECT_EQ(start.process->ExitCode(), 2u);
}

}  // namespace
}  // namespace dovani::testing

// The support log of a run and the unattended installation: what a technician reads after the
// fact, and what a deployment tool gets back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/ExitCodes.h"
#include "core/InstallDriver.h"
#include "core/RestartResume.h"
#include "core/Settings.h"
#include "core/SetupArguments.h"
#include "core/SetupMain.h"
#include "model/ControlIds.h"
#include "model/SetupCommonConst.h"
#include "platform/PlatformError.h"
#include "platform/sim/SimPc.h"
#include "prerequisites/PackageInstall.h"
#include "tests/host/DownloadTestServer.h"
#include "toolkit/Download.h"
#include "toolkit/ExecuteAndWait.h"
#include "toolkit/FilePlacement.h"

namespace dovani {
namespace {

using platform::RootKey;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::wstring kServer = L"http://update.test:8080";
const std::wstring kProduct = kServer + L"/FTP/Update/Shop/Setup/";
const std::wstring kCommon = kServer + L"/FTP/Update/Common/Setup/";
const std::wstring kSetup = L"C:\\DovaniPOS\\DovoRAR\\";
const std::wstring kLogFolder = L"C:\\ProgramData\\DovaniPOS\\SetupLog\\";
const std::wstring kCompleted = L"도바니 전문점 설치가 완료 되었습니다.";
const std::wstring kBackOnly = L"/OPTION=100   0 0";
constexpr platform::FileTime kServerTime = sim::kDefaultClock - 36000000000ULL;

// Built once per process from the key file. The server's verifier takes its public half and both
// signed folders sign with it, so every index the fixture publishes checks out unless a test
// re-signs it.
const testing::TestKey& PublisherKey() {
    static const testing::TestKey key("test-private.pem");
    return key;
}

// No log that any test of this program wrote holds a configured password: neither the build's
// own nor the ones these tests give their installers.
const std::vector<std::wstring> kTestPasswords = {L"Sa-Secret#1", L"Login-Secret#2"};

// Its TearDown runs once after every test in the process has finished, so it sees all the lines
// any of them wrote to the simulated support log.
class NoPasswordInAnyLog : public ::testing::Environment {
  public:
    void TearDown() override {
        // The build's default credentials are checked as well as the ones the fixture hands its
        // installers.
        const auto settings = core::DefaultSettings();
        std::vector<std::wstring> secrets = kTestPasswords;
        secrets.push_back(settings.SAPassword);
        secrets.push_back(settings.DatabaseLoginPassword);
        // ctest runs each test in a process of its own, and most write no log at all.
        const auto& lines = sim::SimSupportLog::EveryLine();
        // Each line is searched for each secret, so a leak names both the line and, through the
        // failure count, how many secrets it held.
        for (const auto& line : lines) {
            for (const auto& secret : secrets) {
                // std::wstring::find with an empty needle matches at position 0 of every line, so
                // an unset password would fail on every line.
                if (secret.empty()) continue;
                EXPECT_EQ(line.find(secret), std::wstring::npos)
                    << "a password in the log: " << ::testing::PrintToString(line);
            }
        }
    }
};
// Registration happens during static initialisation, before main runs the tests; the pointer is
// kept only so the call has somewhere to go, and gtest owns the environment from then on.
const auto* const kPasswordCheck = ::testing::AddGlobalTestEnvironment(new NoPasswordInAnyLog);

// Each fragment is found in a line after the line of the fragment before it.
void ExpectStory(const std::vector<std::wstring>& lines,
                 const std::vector<std::wstring>& fragments) {
    std::size_t at = 0;
    for (const auto& fragment : fragments) {
        while (at < lines.size() && lines[at].find(fragment) == std::wstring::npos) ++at;
        // ASSERT returns only from ExpectStory, not from the calling test, so later checks in that
        // test still run.
        ASSERT_LT(at, lines.size())
            << "not in the story, or out of order: " << ::testing::PrintToString(fragment)
            << "\nlog:\n"
            << ::testing::PrintToString(lines);
        // Step past the matched line so the next fragment cannot match the same one.
        ++at;
    }
}

// A Korean Windows 7 whose update server holds the back-office program and the Korean font
// collection, with the installer's window on it. Each test runs the installer as a whole, with
// the window or unattended.
class WholeRun {
  public:
    // With no arguments the form runs with its window. The fonts folder and both Desktop keys are
    // created first, because the font step writes FontSmoothing under them and the machine-state
    // comparison reads them back.
    explicit WholeRun(std::vector<std::wstring> arguments = {}) {
        pc.system.Settings().arguments = std::move(arguments);
        pc.files.AddFolder(L"C:\\Windows\\Fonts");
        pc.registry.CreateKey(RootKey::CurrentUser, L"Control Panel\\Desktop");
        pc.registry.CreateKey(RootKey::Users, L".DEFAULT\\Control Panel\\Desktop");
        // The installer itself is published with the same time as the other files, so the
        // self-update check finds the working-folder copy as new and does not download it.
        product.Publish(L"DovaniShopSetup.exe", "this installer", kServerTime);
        // The index the installer reads: the [Back] section lists the back-office program and
        // [COMMON] lists the updater. The whole-run story expects both files to be fetched during
        // InstallProgramFiles.
        product.Publish(L"DovaniSetup.ini",
                        "[Back]\r\nDovaniShop.exe=\r\n[COMMON]\r\nUpdater.exe=APP\r\n",
                        kServerTime);
        // These contents are 23 bytes, the size the story and the AnnouncedSize and Digest roads
        // name; "the updater" on the next line is 11.
        product.Publish(L"DovaniShop.exe", "the back-office program", kServerTime);
        product.Publish(L"Updater.exe", "the updater", kServerTime);
        common.Publish(L"hmfmmuex.ttc", "ttcf: fonts", kServerTime);
        // Every box the installer shows must carry this caption.
        pc.dialogs.RequireCaption(L"DovaniPOS Shop Setup");
    }

    // The window, the back-office program ticked, the install button pressed.
    void RunWithWindow() {
        // This follows the order a user would take: create, show, tick the back-office program,
        // type the folder, press install, close. FormShow comes after the window is visible.
        form.FormCreate();
        form.Window().Show();
        form.FormShow();
        form.Window().SetChecked(model::ProgramBackCheckBox, true);
        form.Window().SetCaption(model::SetupFolderEdit, kSetup);
        form.SetupButtonClick();
        form.FormDestroy();
    }

    // As the program runs unattended: never shown, the installation starts by itself.
    int RunUnattended() {
        // FormCreate can already end the run, for example on bad arguments or a non-Korean system;
        // FormShow is skipped then, and FormDestroy still runs so the exit code is settled.
        form.FormCreate();
        if (!form.Terminated()) form.FormShow();
        form.FormDestroy();
        return form.ExitCode();
    }

    const std::vector<std::wstring>& Log() const { return pc.supportLog.Lines(); }

    // What the installation leaves on the PC: the installed files, the fonts and the registry
    // values it writes.
    std::map<std::wstring, std::string> MachineState() {
        // Keys are full paths. Entries ReadBytes cannot read, such as subfolders, are stored as
        // "<folder>", so two runs compare by their layout as well as by file contents.
        std::map<std::wstring, std::string> state;
        for (const auto& folder : {kSetup, std::wstring(L"C:\\Windows\\Fonts\\")}) {
            for (const auto& name : pc.files.List(folder + L"*")) {
                if (name == L"." || name == L"..") continue;
                state[folder + name] = pc.files.ReadBytes(folder + name).value_or("<folder>");
            }
        }
        // The three registry keys the installation writes: both Desktop keys touched by the font
        // step, and the product's own key.
        for (const auto& [root, key] :
             {std::pair{RootKey::CurrentUser, L"Control Panel\\Desktop"},
              std::pair{RootKey::Users, L".DEFAULT\\Control Panel\\Desktop"},
              std::pair{RootKey::LocalMachine, model::ProductRegistryKey}}) {
            for (const auto& value : pc.registry.ValueNames(root, key)) {
                const auto text = pc.registry.ReadString(root, key, value);
                const auto number = pc.registry.ReadDword(root, key, value);
                // Values are stored as strings when they are strings and as decimal numbers
                // otherwise, so the same value compares equal across two runs.
                state[std::wstring(key) + L"\\" + value] =
                    text ? std::string(text->begin(), text->end())
                         : std::to_string(number.value_or(0));
            }
        }
        return state;
    }

    // Members are initialised in declaration order. The simulated PC must exist before its ports,
    // and the form takes both the ports and the server, so reordering these fields would hand the
    // form unbuilt objects.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    platform::Platform ports = pc.Ports();
    toolkit::UpdateServer server{kServer, {PublisherKey().PublicDer()}};
    // The third element of the credential list holds kTestPasswords[0], which the started-program
    // case puts after /SAPWD=, and the second holds kTestPasswords[1]; the global environment
    // looks for both in every log.
    core::TSetupMainForm form{ports, server, {L"dovani", kTestPasswords[1], kTestPasswords[0]}};
    // The two signed folders publish onto the simulated HTTP server under the product and common
    // URLs, which all share kServer.
    testing::SignedFolder product{pc.http, kProduct, PublisherKey()};
    testing::SignedFolder common{pc.http, kCommon, PublisherKey()};
};

// A complete unattended command line: silent, back-office-only selection and the install folder,
// with any extra switches appended last.
std::vector<std::wstring> Unattended(std::vector<std::wstring> extra = {}) {
    std::vector<std::wstring> args = {L"/SILENT", kBackOnly, L"/FOLDER=" + kSetup};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST(SupportLog, AWholeInstallationReadsAsAStory) {
    WholeRun run;
    // An expected box is answered by the simulator; Problems lists any box that was not expected
    // or was expected but never shown.
    run.pc.dialogs.ExpectInformation(kCompleted);
    run.RunWithWindow();
    EXPECT_THAT(run.pc.dialogs.Problems(), IsEmpty());

    // Each fragment must appear in a later line than the one before, so the story checks the order
    // of phases as well as their presence: the header, the self-update skip, each step's start and
    // end, the completion box, the user's answer, and the final result with exit code 0.
    ExpectStory(
        run.Log(),
        {L"설치 프로그램 C:\\Temp\\DovaniShopSetup.exe 버전", L"실행 방식: 창, 인수: 없음",
         L"Windows 6.1 서비스 팩 1, 서버: 아니요, 64비트: 아니요, 임베디드: 아니요, 시스템 "
         L"언어: 0x0412",
         L"다운로드: DovaniShopSetup.exe: 작업 폴더의 파일이 서버의 것만큼 새로우므로",
         L"설치 시작: 선택 \"100   0 0\", 설치 폴더 " + kSetup, L"단계 시작: InstallProgramFiles",
         L"다운로드: DovaniShop.exe (23 바이트) 받음, 서명된 색인과 크기·SHA-256 일치",
         L"다운로드: Updater.exe (11 바이트) 받음", L"파일 복사: ",
         L"단계 완료: InstallProgramFiles", L"단계 시작: InstallFonts", L"다운로드: hmfmmuex.ttc",
         L"레지스트리 쓰기: HKCU\\Control Panel\\Desktop \"FontSmoothing\" = \"2\"",
         L"단계 완료: InstallFonts", L"설치가 끝났습니다", L"메시지(알림): " + kCompleted,
         L"답: 확인", L"결과: 설치 완료 (종료 코드 0)"});
}

// The file name is built from the simulated clock, so it is fixed for every run.
TEST(SupportLog, TheFileIsUtf8WithAByteOrderMarkNamedForTheTimeInTheFixedFolder) {
    WholeRun run;
    run.pc.dialogs.ExpectInformation(kCompleted);
    run.RunWithWindow();
    const std::wstring path = kLogFolder + L"DovaniShopSetup-20261216-093000.log";
    EXPECT_EQ(run.pc.supportLog.Path(), path);
    // A missing file reads as empty, which fails the size assertion instead of throwing.
    const std::string bytes = run.pc.files.ReadBytes(path).value_or("");
    // There must be more than the three-byte UTF-8 byte order mark.
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_THAT(bytes,
                HasSubstr("\xEC\x84\xA4\xEC\xB9\x98 \xEC\x8B\x9C\xEC\x9E\x91"));  // 설치 시작
    // Lines end in CRLF.
    EXPECT_THAT(bytes, HasSubstr("\r\n"));
}

// Twelve older installer logs are seeded, one per day, together with a file that does not follow
// the installer's naming.
TEST(SupportLog, OnlyTheLastRunsKeepTheirLogs) {
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    for (int day = 1; day <= 12; ++day) {
        pc.files.AddFile(kLogFolder + L"DovaniShopSetup-202612" + (day < 10 ? L"0" : L"") +
                         std::to_wstring(day) + L"-080000.log");
    }
    pc.files.AddFile(kLogFolder + L"Other.log");
    model::SetupLog log(&pc.supportLog, pc.system);
    // Start prunes the folder before the new log is written.
    ASSERT_TRUE(log.Start());
    const auto left = pc.files.List(kLogFolder + L"*.log");
    // The count includes the new log and Other.log, whose name is not the installer's and so is
    // never pruned; that file accounts for the +1.
    EXPECT_EQ(left.size(), model::SetupLog::KeptLogs + 1);
    // Pruning removes the oldest names: the third day's log has gone while the fourth day's stays.
    EXPECT_FALSE(pc.files.FileExists(kLogFolder + L"DovaniShopSetup-20261203-080000.log"));
    EXPECT_TRUE(pc.files.FileExists(kLogFolder + L"DovaniShopSetup-20261204-080000.log"));
    EXPECT_TRUE(pc.files.FileExists(kLogFolder + L"Other.log"));
    EXPECT_TRUE(pc.files.FileExists(log.Path()));
}

TEST(SupportLog, PasswordsAreMaskedWhereverTheyAppearAndTheLastErrorSurvives) {
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    model::SetupLog log(&pc.supportLog, pc.system);
    ASSERT_TRUE(log.Start());
    // Overlapping secrets, where one begins with the other, and an empty one. The expected line
    // shows the longer secret masked whole, not as a mask followed by "-longer".
    log.AddSecret(L"pw");
    log.AddSecret(L"pw-longer");
    log.AddSecret(L"");
    // Writing a log line must leave the thread's last-error value as it found it, since callers
    // read it after logging.
    pc.system.SetLastError(5);
    log.Write(L"setup.exe /SAPWD=\"pw-longer\" /X=pw\rnext line");
    EXPECT_EQ(pc.system.LastError(), 5u);
    ASSERT_EQ(log.Path().empty(), false);
    // The mask is eight asterisks whatever the secret's length, and the carriage return inside the
    // message becomes " | ", so one Write stays on one line.
    EXPECT_THAT(pc.supportLog.Lines().back(),
                HasSubstr(L"setup.exe /SAPWD=\"********\" /X=******** | next line"));
}

// A program started with a password on its command line: the line names the program, the mask
// stands for the password, and the wait's result follows.
TEST(SupportLog, AStartedProgramIsLoggedWithItsParametersMaskedAndItsExitCode) {
    WholeRun run;
    run.form.FormCreate();
    run.pc.files.AddFile(L"C:\\Temp\\sqlsetup.exe");
    // The simulated program ends with exit code 3010 after two run slices, so the wait has
    // something to wait for.
    run.pc.processes.SetProgram(L"C:\\Temp\\sqlsetup.exe",
                                {.exitCode = 3010, .runSlices = 2, .effect = {}, .startError = {}});
    // Arguments: the program, its parameters, an empty working folder, a hidden window and a wait
    // until it ends. The story expects the mode words and the exit code in the log.
    toolkit::ExecuteAndWait(run.form.Context(), L"C:\\Temp\\sqlsetup.exe",
                            L"/SAPWD=\"" + kTestPasswords[0] + L"\" /QS", L"",
                            toolkit::ProgramWindow::Hidden, toolkit::WaitFor::End);
    ExpectStory(run.Log(), {L"프로그램 실행: \"C:\\Temp\\sqlsetup.exe\" /SAPWD=\"********\" /QS "
                            L"(숨김, 끝날 때까지 기다림)",
                            L"끝남: 종료 코드 3010"});
}

// The removal of an installation: every file, folder, registry value and key that went, a file
// that stayed for the batch after the restart, and the batch and its run-once entry.
TEST(SupportLog, TheRemovalNamesEverythingItDeletedAndWhatItLeftForTheRestart) {
    const std::wstring folder = L"D:\\DovaniPOS\\DovoRAR\\";
    const std::wstring runOnce = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    const std::wstring entry =
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DovaniShop";
    // The uninstall switch and a folder, without /SILENT; RunUnattended here only drives create,
    // show and destroy, and the boxes are answered as expected below.
    WholeRun run({L"/uninstall", folder});
    run.pc.files.AddFile(folder + L"DovaniShop.exe");
    // A read-only file must still be deleted and logged as deleted.
    run.pc.files.AddFile(folder + L"Config.ini", {.attributes = platform::attr::ReadOnly});
    // A file held open cannot be deleted. It is logged as left for a restart, and the batch file
    // and RunOnce entry below are written for it.
    run.pc.files.AddFile(folder + L"DovoRAR.exe", {.heldOpen = true});
    run.pc.files.AddFile(folder + L"Skin\\back.bmp");
    run.pc.registry.WriteString(RootKey::LocalMachine, model::ProductRegistryKey, L"path", folder);
    run.pc.registry.WriteString(RootKey::LocalMachine, entry, L"DisplayName", L"도바니 전문점");
    // The RunOnce key exists beforehand, so the batch entry is written into an existing key.
    run.pc.registry.CreateKey(RootKey::LocalMachine, runOnce);
    // The confirmation is answered yes; a no would end the removal before anything is deleted.
    run.pc.dialogs.ExpectConfirmation(L"도바니 전문점 프로그램을 제거하시겠습니까?", true);
    run.pc.dialogs.ExpectInformation(
        L"도바니 전문점 프로그램 제거 도중 일부 파일이 삭제되지 않았습니다.\r재부팅하면 "
        L"지워지지만 지워지지 않을 경우 수동으로 제거하십시오.");
    run.pc.dialogs.ExpectInformation(L"도바니 전문점 프로그램 제거가 완료되었습니다.");
    run.RunUnattended();
    EXPECT_THAT(run.pc.dialogs.Problems(), IsEmpty());

    const auto& log = run.Log();
    // These are matched anywhere in the log, not in order, because the order in which files and
    // keys are removed is not part of what is checked.
    for (const std::wstring& fragment : std::vector<std::wstring>{
             L"파일 삭제: " + folder + L"DovaniShop.exe", L"파일 삭제: " + folder + L"Config.ini",
             L"삭제: " + folder + L"Skin",
             L"파일 삭제 실패 (재부팅 후 삭제): " + folder + L"DovoRAR.exe",
             std::wstring(L"파일 쓰기: C:\\Windows\\DovaniDel.bat"),
             L"레지스트리 쓰기: HKLM\\" + runOnce + L" \"DovaniDel.bat\"",
             L"레지스트리 값 삭제: HKLM\\SOFTWARE\\DovaniPOS\\DovaniShop \"path\"",
             L"레지스트리 키 삭제: HKLM\\" + entry}) {
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const auto& line) { return line.find(fragment) != line.npos; }))
            << "not in the log: " << ::testing::PrintToString(fragment);
    }
    // The log line alone is not enough: the uninstall entry must really be gone from the registry.
    EXPECT_FALSE(run.pc.registry.KeyExists(RootKey::LocalMachine, entry));
}

// Only what was really there and went is told: a folder that stays is not said to be removed.
TEST(SupportLog, EmptyFoldersAreLoggedAsTheyGoAndNoFurther) {
    // Starting from the given folder, empty folders are removed upwards until one holds something.
    // Here D:\Shop keeps keep.txt, so it stays and no line may end with its name.
    WholeRun run;
    run.form.FormCreate();
    run.pc.files.AddFolder(L"D:\\Shop\\DovaniPOS\\DovoRAR");
    run.pc.files.AddFile(L"D:\\Shop\\keep.txt");
    toolkit::RemoveEmptyFolders(run.form.Context(), L"D:\\Shop\\DovaniPOS\\DovoRAR\\");
    ExpectStory(run.Log(), {L"빈 폴더 삭제: D:\\Shop\\DovaniPOS\\DovoRAR",
                            L"빈 폴더 삭제: D:\\Shop\\DovaniPOS"});
    for (const auto& line : run.Log()) EXPECT_THAT(line, Not(::testing::EndsWith(L"D:\\Shop")));
    EXPECT_TRUE(run.pc.files.DirectoryExists(L"D:\\Shop"));
}

// A Microsoft package that is done but takes effect after a restart it was told not to make: an
// unattended run that otherwise completes ends with 3010. Any other program's 3010, or a chain
// that fails later, keeps its own end.
TEST(Unattended, APackageThatNeedsARestartEndsTheRunWith3010) {
    // Each case sets the exit code of the program run in the first step, and whether the step
    // after it fails. Only a package run through FetchAndRunPackage turns 3010 into the run's end.
    // A package failure with 1603 still ends with 0, and a failing later step overrides the
    // restart code.
    enum class Runner { Package, OtherProgram };
    const struct {
        const char* name;
        Runner runner;
        std::uint32_t exitCode;
        bool laterStepFails;
        int expected;
        const wchar_t* story;
    } cases[] = {
        {"package needs a restart", Runner::Package, 3010, false, 3010,
         L"재시작해야 적용됩니다: NDP35SP1-KB958484-x86.exe"},
        {"package done", Runner::Package, 0, false, 0, L"결과: 설치 완료 (종료 코드 0)"},
        {"package failed with an error", Runner::Package, 1603, false, 0, L"종료 코드 1603"},
        {"other program's 3010", Runner::OtherProgram, 3010, false, 0,
         L"결과: 설치 완료 (종료 코드 0)"},
        {"restart needed but a later step failed", Runner::Package, 3010, true,
         core::StepFailedCode(L"SetupEnvironment"), L"단계 실패: SetupEnvironment"},
    };
    const std::wstring package = L"NDP35SP1-KB958484-x86.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so no log line or exit code leaks from one case into the
        // next.
        WholeRun run(Unattended());
        // The package is published in the common folder, where FetchAndRunPackage downloads it
        // from.
        run.common.Publish(package, "a hotfix", kServerTime);
        run.form.FormCreate();
        run.form.Window().SetChecked(model::ProgramBackCheckBox, true);
        run.form.Window().SetCaption(model::SetupFolderEdit, kSetup);
        auto& ctx = run.form.Context();
        // The package is downloaded into the working folder, so the simulated program must be
        // registered at that exact path.
        const std::wstring path = ctx.state.SourceFolder + package;
        run.pc.processes.SetProgram(
            path, {.exitCode = c.exitCode, .runSlices = 0, .effect = {}, .startError = {}});
        const bool failLater = c.laterStepFails;
        // An explicit step list replaces the installer's own steps, so only these two run, in this
        // order.
        core::SetupButtonClick(ctx, {{L"InstallDotNetFramework",
                                      [&] {
                                          if (c.runner == Runner::Package) {
                                              return prerequisites::FetchAndRunPackage(
                                                  ctx, run.server,
                                                  L"Microsoft .NET Framework 3.5 SP1", package,
                                                  L"/passive /norestart");
                                          }
                                          // The other-program case downloads nothing, so the file
                                          // must be placed by hand before it can be started.
                                          run.pc.files.AddFile(path);
                                          return toolkit::ExecuteAndWait(
                                              ctx, path, L"", L"", toolkit::ProgramWindow::Hidden,
                                              toolkit::WaitFor::End);
                                      }},
                                     {L"SetupEnvironment", [failLater] { return !failLater; }}});
        run.form.FormDestroy();
        EXPECT_EQ(run.form.ExitCode(), c.expected);
        // An unattended run shows no box in any case.
        EXPECT_THAT(run.pc.dialogs.Shown(), IsEmpty());
        ExpectStory(run.Log(), {L"프로그램 실행: \"" + path, c.story});
    }
}

// Every way a download is refused or fails names its own reason in the log, and the unattended
// run ends with the failing step's code.
struct FailureRoad {
    const char* name;
    void (*spoil)(WholeRun&);
    const wchar_t* reason;
};

class DownloadFailureRoad : public ::testing::TestWithParam<FailureRoad> {};

// Both checks describe the same failure: StepFailedBase plus 6 is the code 26 the result line
// names for InstallProgramFiles. They agree only while StepFailedBase is 20.
TEST_P(DownloadFailureRoad, NamesItsReasonAndTheStepsExitCode) {
    WholeRun run(Unattended());
    GetParam().spoil(run);
    EXPECT_EQ(run.RunUnattended(), core::exitcode::StepFailedBase + 6);
    EXPECT_THAT(run.pc.dialogs.Shown(), IsEmpty());
    ExpectStory(run.Log(),
                {L"단계 시작: InstallProgramFiles", GetParam().reason,
                 L"메시지(오류, 무인 설치로 표시 안 함)", L"단계 실패: InstallProgramFiles",
                 L"결과: 단계 실패: InstallProgramFiles (종료 코드 26)"});
}

INSTANTIATE_TEST_SUITE_P(
    Roads, DownloadFailureRoad,
    ::testing::Values(
        FailureRoad{"IndexSignature",
                    [](WholeRun& r) {
                        // A key other than the publisher's, so the index signature no longer
                        // matches the public key the server was given.
                        static const testing::TestKey stranger;
                        r.product.Sign(stranger);
                    },
                    L"색인 서명이 맞지 않음"},
        FailureRoad{"IndexFormat",
                    [](WholeRun& r) { r.product.SetIndexLine(L"Updater.exe", "no index line\n"); },
                    L"색인 형식이 잘못됨"},
        FailureRoad{"NotInIndex", [](WholeRun& r) { r.product.RemoveIndexLine(L"DovaniShop.exe"); },
                    L"다운로드 거부: DovaniShop.exe: 서명된 색인에 이 이름이 없음"},
        FailureRoad{"AnnouncedSize",
                    [](WholeRun& r) {
                        // The digest is right but the size says 5, while the server announces the
                        // true 23 bytes.
                        r.product.SetIndexLine(
                            L"DovaniShop.exe",
                            testing::Sha256Hex("the back-office program") + " 5 DovaniShop.exe\n");
                    },
                    L"다운로드 거부: DovaniShop.exe: 서버가 알린 크기 23 바이트가 색인의 5 "
                    L"바이트와 다름"},
        FailureRoad{"Digest",
                    [](WholeRun& r) {
                        // The size is right but the digest is of other contents.
                        r.product.SetIndexLine(L"DovaniShop.exe", testing::Sha256Hex("forged!") +
                                                                      " 23 DovaniShop.exe\n");
                    },
                    L"다운로드 거부: DovaniShop.exe: SHA-256이 색인과 다름"},
        FailureRoad{"HttpStatus",
                    [](WholeRun& r) { r.pc.http.Remove(kProduct + L"DovaniShop.exe"); },
                    L"다운로드 실패: "
                    L"http://update.test:8080/FTP/Update/Shop/Setup/"
                    L"DovaniShop.exe: HTTP 404"},
        FailureRoad{"Network", [](WholeRun& r) { r.pc.http.SetOffline(true); },
                    L"네트워크 오류 (응답 없음)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SupportLog, AnUnsafeNameIsRefusedBeforeAnyRequest) {
    WholeRun run;
    run.form.FormCreate();
    run.form.State().SourceFolder = L"C:\\Temp\\";
    // Arguments: the context, the server, an empty string, a name that climbs out of the folder,
    // no date check and an empty string. Only the refusal line in the log is checked.
    toolkit::DownloadSetupFiles(run.form.Context(), run.server, L"", L"..\\evil.exe",
                                toolkit::DateCheck::Off, L"");
    ExpectStory(run.Log(), {L"다운로드 거부: \"..\\evil.exe\": 안전하지 않은 파일 이름"});
}

TEST(Unattended, InstallsWithoutAnyBoxAndLeavesTheSameMachineAsTheWindow) {
    WholeRun withWindow;
    withWindow.pc.dialogs.ExpectInformation(kCompleted);
    withWindow.RunWithWindow();
    EXPECT_EQ(withWindow.form.ExitCode(), 0);

    WholeRun unattended(Unattended());
    EXPECT_EQ(unattended.RunUnattended(), core::exitcode::Done);
    EXPECT_THAT(unattended.pc.dialogs.Shown(), IsEmpty());
    EXPECT_THAT(unattended.pc.dialogs.Problems(), IsEmpty());
    // The unattended run must leave the same files, fonts and registry values as the run with the
    // window.
    EXPECT_EQ(unattended.MachineState(), withWindow.MachineState());
    EXPECT_TRUE(unattended.pc.files.FileExists(kSetup + L"DovaniShop.exe"));
    // The unattended story also shows that the installer's self-update check is skipped.
    ExpectStory(
        unattended.Log(),
        {L"실행 방식: 무인 설치 (/SILENT), 인수: [/SILENT] [/OPTION=100   0 0]",
         L"설치 프로그램 업데이트 확인을 건너뜁니다", L"설치 시작: 선택 \"100   0 0\"",
         L"메시지(알림, 무인 설치로 표시 안 함): " + kCompleted, L"결과: 설치 완료 (종료 코드 0)"});
}

TEST(Unattended, TheLogGoesWhereTheCallerSays) {
    // The folder is created first; a /LOG= path whose folder cannot be used is a bad argument (see
    // LogNowhere).
    WholeRun run(Unattended({L"/LOG=C:\\Logs\\pos-17.log"}));
    run.pc.files.AddFolder(L"C:\\Logs");
    EXPECT_EQ(run.RunUnattended(), core::exitcode::Done);
    EXPECT_EQ(run.pc.supportLog.Path(), L"C:\\Logs\\pos-17.log");
    EXPECT_THAT(run.pc.files.ReadBytes(L"C:\\Logs\\pos-17.log").value_or(""),
                HasSubstr("DovaniShop.exe"));
    // With /LOG= given, the default log folder is never created.
    EXPECT_FALSE(run.pc.files.DirectoryExists(kLogFolder));
}

TEST(Unattended, ASelectionSavedBeforeARestartIsResumedUnattended) {
    // /SILENT alone would be refused for lacking /OPTION= (see NoSelection); a selection and
    // folder saved in the product's key before a restart stand in for the missing switches.
    WholeRun run({L"/SILENT"});
    run.pc.registry.WriteString(RootKey::LocalMachine, model::ProductRegistryKey, L"SetupOption",
                                L"100   0 0");
    run.pc.registry.WriteString(RootKey::LocalMachine, model::ProductRegistryKey, L"SetupFolder",
                                kSetup);
    EXPECT_EQ(run.RunUnattended(), core::exitcode::Done);
    EXPECT_TRUE(run.pc.files.FileExists(kSetup + L"DovaniShop.exe"));
}

TEST(Unattended, AFolderThatCannotBeMadeStopsBeforeAnyStep) {
    // The simulated machine has no Q: drive, so the folder cannot be created.
    WholeRun run({L"/SILENT", kBackOnly, L"/FOLDER=Q:\\DovaniPOS\\"});
    EXPECT_EQ(run.RunUnattended(), core::exitcode::FolderRefused);
    EXPECT_THAT(run.pc.dialogs.Shown(), IsEmpty());
    ExpectStory(run.Log(), {L"폴더를 만들지 못함: Q:\\DovaniPOS\\",
                            L"설치하지 않았습니다: 설치 폴더를 정하지 못했습니다.",
                            L"결과: 설치 폴더 문제로 설치하지 않음 (종료 코드 12)"});
    // A folder problem is decided before the first step, so no step may even start.
    for (const auto& line : run.Log()) EXPECT_THAT(line, Not(HasSubstr(L"단계 시작")));
}

// A refused command line is told in the log and as the exit code; nothing is fetched, written
// or installed.
struct BadCommandLine {
    const char* name;
    std::vector<std::wstring> arguments;
    const wchar_t* told;
};

class BadArguments : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(BadArguments, EndWithTheirCodeAndChangeNothing) {
    WholeRun run(GetParam().arguments);
    // The arguments are parsed the same way the program parses them. Runs without /SILENT must
    // show the error in a box; silent ones must show nothing.
    const bool silent = core::ReadSetupArguments(GetParam().arguments).silent;
    if (!silent) run.pc.dialogs.ExpectError(GetParam().told);
    EXPECT_EQ(run.RunUnattended(), core::exitcode::BadArguments);
    if (silent) {
        EXPECT_THAT(run.pc.dialogs.Shown(), IsEmpty());
    } else {
        EXPECT_THAT(run.pc.dialogs.Problems(), IsEmpty());
    }
    // No HEAD request was made, so nothing was checked on or fetched from the server.
    EXPECT_EQ(run.pc.http.Urls(L"HEAD").size(), 0u);
    EXPECT_FALSE(run.pc.files.DirectoryExists(kSetup));
    // This compatibility-layers key is not created either, so nothing was written to the registry
    // on the way to the refusal.
    EXPECT_FALSE(run.pc.registry.KeyExists(RootKey::CurrentUser,
                                           L"Software\\Microsoft\\Windows NT\\CurrentVersion\\"
                                           L"AppCompatFlags\\Layers"));
    // Every refused command line ends with code 1639, whatever the reason.
    ExpectStory(run.Log(), {L"잘못된 인수: " + std::wstring(GetParam().told),
                            L"결과: 설치를 실행하지 않음 (종료 코드 1639)"});
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadArguments,
    ::testing::Values(
        BadCommandLine{"NoSelection",
                       {L"/SILENT"},
                       L"'/SILENT' 에는 설치할 구성 요소를 '/OPTION=' 으로 지정해야 합니다."},
        BadCommandLine{"ShortSelection",
                       {L"/SILENT", L"/OPTION=10"},
                       L"'/OPTION=' 뒤의 선택이 올바르지 않습니다 (아홉 글자 형식): \"10\""},
        BadCommandLine{"NotAFlag",
                       {L"/SILENT", L"/OPTION=1x0   0 0"},
                       L"'/OPTION=' 뒤의 선택이 올바르지 않습니다"},
        BadCommandLine{"VanWithoutRows",
                       {L"/SILENT", L"/OPTION=001   0 0"},
                       L"'/OPTION=' 뒤의 선택이 올바르지 않습니다"},
        BadCommandLine{"VanRowOutsideTheTable",
                       {L"/SILENT", L"/OPTION=001120 0 0"},
                       L"'/OPTION=' 뒤의 선택이 올바르지 않습니다"},
        BadCommandLine{"EngineRowOutsideTheTable",
                       {L"/SILENT", L"/OPTION=000   131"},
                       L"'/OPTION=' 뒤의 선택이 올바르지 않습니다"},
        BadCommandLine{"RelativeFolder",
                       {L"/SILENT", kBackOnly, L"/FOLDER=DovaniPOS"},
                       L"'/FOLDER=' 뒤의 설치 폴더가 올바르지 않습니다"},
        BadCommandLine{"FolderClimbingOut",
                       {L"/SILENT", kBackOnly, L"/FOLDER=C:\\A\\..\\Windows\\"},
                       L"'/FOLDER=' 뒤의 설치 폴더가 올바르지 않습니다"},
        BadCommandLine{"TwiceTheSelection",
                       {L"/SILENT", kBackOnly, kBackOnly},
                       L"'/option=' 인수가 두 번 있습니다."},
        BadCommandLine{
            "UnknownSwitch", {L"/SILENT", kBackOnly, L"/QUIET"}, L"알 수 없는 인수입니다: /QUIET"},
        BadCommandLine{"WithUninstall",
                       {L"/SILENT", L"/uninstall", L"C:\\DovaniPOS\\"},
                       L"'/SILENT' 는 '/uninstall' 과 함께 쓸 수 없습니다."},
        BadCommandLine{"LogNowhere",
                       {L"/SILENT", kBackOnly, L"/LOG=Q:\\none\\setup.log"},
                       L"로그 파일을 만들 수 없습니다: Q:\\none\\setup.log"},
        BadCommandLine{"SelectionWithoutSilent",
                       {kBackOnly},
                       L"'/OPTION=' 과 '/FOLDER=' 는 '/SILENT' 와 함께만 쓸 수 있습니다."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Unattended, AnErrorNoStepCaughtEndsWithItsCodeAndShowsNoBox) {
    WholeRun run(Unattended());
    run.form.FormCreate();
    run.form.Window().SetChecked(model::ProgramBackCheckBox, true);
    run.form.Window().SetCaption(model::SetupFolderEdit, kSetup);
    core::SetupButtonClick(run.form.Context(),
                           {{L"SetupEnvironment", []() -> bool {
                                 throw platform::PlatformError(L"액세스가 거부되었습니다.");
                             }}});
    EXPECT_THAT(run.pc.dialogs.Shown(), IsEmpty());
    // A thrown error gives StepError, not the step-failed code the step's name would give.
    EXPECT_EQ(run.form.ExitCode(), core::exitcode::StepError);
    ExpectStory(run.Log(), {L"단계 시작: SetupEnvironment",
                            L"단계 오류: SetupEnvironment: 액세스가 거부되었습니다.",
                            L"메시지(오류, 무인 설치로 표시 안 함): 액세스가 거부되었습니다."});
}

TEST(Unattended, ARestartGoesOnUnattendedAndEndsWith1641) {
    WholeRun run(Unattended());
    run.form.FormCreate();
    // The RunOnce key must exist for the resume command to be written into it.
    run.pc.registry.CreateKey(RootKey::LocalMachine,
                              L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
    // The state is saved before the restart, so the resumed run can read its selection from the
    // registry.
    core::SaveSetupState(run.form.Context(), true);
    core::RestartWindows(run.form.Context());
    // The resume command keeps /SILENT, so the run after the restart stays unattended.
    EXPECT_EQ(run.pc.registry.ReadString(RootKey::LocalMachine,
                                         L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                         model::ApplicationTitle),
              L"\"C:\\Temp\\DovaniShopSetup.exe\" /SILENT");
    EXPECT_THAT(run.pc.dialogs.Shown(), IsEmpty());
    EXPECT_EQ(run.form.ExitCode(), core::exitcode::RestartStarted);
}

TEST(Unattended, ExitCodesFollowTheRunRecord) {
    using End = model::RunRecord::End;
    const struct {
        model::RunRecord record;
        int code;
    } cases[] = {
        {{End::Completed, L"", false, false}, 0},
        {{End::Completed, L"", false, true}, 3010},
        {{End::StepFailed, L"InstallPowerShell", true, false}, 1641},
        {{End::StepFailed, L"InstallDotNetFramework", false, false}, 21},
        {{End::StepFailed, L"InstallSQLEngine", false, false}, 24},
        {{End::StepFailed, L"SetupEnvironment", false, false}, 30},
        {{End::StepError, L"InstallVANModule", false, false}, 40},
        {{End::FolderStopped, L"", false, false}, 12},
        {{End::NotRun, L"", false, false}, 1},
    };
    // The expected code is streamed so a failing row can be told apart.
    for (const auto& c : cases) EXPECT_EQ(core::ExitCodeFor(c.record), c.code) << c.code;
}

TEST(Unattended, WithoutTheSwitchesTheProgramEndsWithZeroAsBefore) {
    WholeRun run;
    // A system language other than the Korean 0x0412 the whole-run story logs. The windowed run
    // shows the error and still ends with 0, while the silent run ends with its own code and shows
    // no box.
    run.pc.system.Settings().langId = 0x0409;
    run.pc.dialogs.ExpectError(
        L"This setup program can only be run in Microsoft Windows KOREAN Version.");
    EXPECT_EQ(run.RunUnattended(), 0);

    WholeRun silent(Unattended());
    silent.pc.system.Settings().langId = 0x0409;
    EXPECT_EQ(silent.RunUnattended(), core::exitcode::WindowsNotKorean);
    EXPECT_THAT(silent.pc.dialogs.Shown(), IsEmpty());
}

}  // namespace
}  // namespace dovani

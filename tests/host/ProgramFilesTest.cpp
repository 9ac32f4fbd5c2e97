/*
 * Drives InstallProgramFiles from start to finish on a simulated Korean Windows 7 PC. The fixture
 * makes the working, system and installation folders, fills the setup state and the folder edit,
 * and signs a product folder on the fake update server with a test key. Each test publishes a
 * manifest and some files, ticks program boxes and runs the installation. It then checks the HEAD
 * requests in order, the bytes placed in each folder, the COM registrations, the progress caption
 * and the two boxes. Dialogs must be queued before Run, because TearDown fails a test that leaves
 * a queued dialog unshown or that shows one it did not expect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SetupMain.h"
#include "deployment/ProgramFiles.h"
#include "model/ControlIds.h"
#include "platform/PlatformError.h"
#include "platform/sim/SimPc.h"
#include "tests/host/DownloadTestServer.h"

namespace dovani {
namespace {

using model::ProgramBackCheckBox;
using model::ProgramPosCheckBox;
using ::testing::ElementsAre;

// The entries of a folder, without the "." and ".." that a listing reports.
std::vector<std::wstring> Entries(sim::SimPc& pc, const std::wstring& folder) {
    // The pattern is the folder followed by "*", so the folder passed in must end with a
    // backslash, as kSetup does.
    std::vector<std::wstring> names;
    for (auto& name : pc.files.List(folder + L"*")) {
        if (name != L"." && name != L"..") names.push_back(name);
    }
    return names;
}

// The fixture creates this folder and makes it the state's source folder; no test puts files in
// it.
const std::wstring kSource = L"C:\\Users\\Owner\\AppData\\Local\\Temp\\7ZipSfx.000\\";
const std::wstring kSetup = L"D:\\DovaniPOS\\DovoRAR\\";
const std::wstring kServer = L"http://update.test:8080";
// Fetched strips exactly this prefix from every request URL, so files must be published directly
// in this folder.
const std::wstring kProduct = kServer + L"/FTP/Update/Shop/Setup/";
// Published files are stamped 36,000,000,000 clock units before the simulator's default time, so
// they are older than the PC's clock.
constexpr platform::FileTime kServerTime = sim::kDefaultClock - 36000000000ULL;

// An empty file name yields "()" in the text, which is what the EmptySections case expects.
std::wstring DownloadFailed(const std::wstring& name) {
    return L"도바니 전문점 파일(" + name + L")을 다운로드 하지 못해 설치를 진행할 수 없습니다.";
}

// A function-local static, so the key file is loaded once, on first use, and shared by the server
// (its public key) and the signed folder (signing).
const testing::TestKey& PublisherKey() {
    static const testing::TestKey key("test-private.pem");
    return key;
}

// The installer's window on a Korean Windows 7 with both programs selectable, a working folder, an
// installation folder and a signed product folder on the update server.
class ProgramFilesTest : public ::testing::Test {
  protected:
    // The Windows and system folders both exist on disk and appear in the state with trailing
    // backslashes, so DestinationFolder can add file names directly. Every dialog must carry the
    // installer's caption.
    ProgramFilesTest() {
        pc.files.AddFolder(kSource);
        pc.files.AddFolder(L"C:\\Windows\\system32");
        pc.files.AddFolder(kSetup);
        auto& state = form.State();
        state.SourceFolder = kSource;
        state.WindowsFolder = L"C:\\Windows\\";
        state.SystemFolder = L"C:\\Windows\\system32\\";
        form.Window().SetCaption(model::SetupFolderEdit, kSetup);
        pc.dialogs.RequireCaption(L"DovaniPOS Shop Setup");
    }
    // Runs after every test, so a test passes only if each queued dialog appeared and no
    // unexpected one did.
    void TearDown() override {
        EXPECT_THAT(pc.dialogs.Problems(), ::testing::IsEmpty());
        EXPECT_EQ(pc.dialogs.Pending(), 0u);
    }

    // Sets the boxes directly rather than through user clicks, so no selection rule runs before
    // the installation.
    void Select(bool pos, bool back) {
        form.Window().SetChecked(ProgramPosCheckBox, pos);
        form.Window().SetChecked(ProgramBackCheckBox, back);
    }
    void Manifest(const std::string& text) { Publish(L"DovaniSetup.ini", text); }
    void Publish(const std::wstring& name, const std::string& body) {
        folder.Publish(name, body, kServerTime);
    }
    // Returns the installer's result; a registration failure throws instead, which one test
    // expects.
    bool Run() { return deployment::InstallProgramFiles(form.Context(), server); }

    std::string At(const std::wstring& path) { return pc.files.ReadBytes(path).value_or("<none>"); }
    // The files asked of the server after the manifest, in order.
    std::vector<std::wstring> Fetched() {
        std::vector<std::wstring> names;
        for (const auto& url : pc.http.Urls(L"HEAD")) {
            const auto name = url.substr(kProduct.size());
            if (name != L"DovaniSetup.ini") names.push_back(name);
        }
        return names;
    }
    // Paths handed to the COM library simulator, in call order, one per registration.
    std::vector<std::wstring> Registered() {
        std::vector<std::wstring> paths;
        for (const auto& call : pc.comLibraries.Calls()) paths.push_back(call.path);
        return paths;
    }
    void ExpectBoxes(bool posChecked, bool posEnabled, bool backChecked, bool backEnabled) {
        const auto& w = form.Window();
        EXPECT_EQ(w[ProgramPosCheckBox].checked, posChecked);
        EXPECT_EQ(w[ProgramPosCheckBox].enabled, posEnabled);
        EXPECT_EQ(w[ProgramBackCheckBox].checked, backChecked);
        EXPECT_EQ(w[ProgramBackCheckBox].enabled, backEnabled);
    }

    // Members are built in declaration order: pc before the ports taken from it, the key before
    // the server and folder, and the server before the form that holds it. Reordering them would
    // use an object before it exists.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    platform::Platform os = pc.Ports();
    toolkit::UpdateServer server{kServer, {PublisherKey().PublicDer()}};
    core::TSetupMainForm form{os, server};
    testing::SignedFolder folder{pc.http, kProduct, PublisherKey()};
};

// The OTHER section is never read. The order is POS, then Back, then common. Keywords map in any
// case, and an empty one maps to the setup folder. Only Report.ocx and Grid.OCX.bak are expected
// to be registered, in fetch order, and none left loaded. On success both boxes stay ticked but
// are disabled.
TEST_F(ProgramFilesTest, PlacesEveryListedFileInItsFolderAndRegistersTheControls) {
    Manifest(
        "; product files\r\n"
        "[POS]\r\nDovoRAR.exe=APP\r\nPos.dll=dll\r\n"
        "[Back]\r\nDovaniShop.exe=\r\nReport.ocx=SYS\r\n"
        "[OTHER]\r\nIgnored.exe=APP\r\n"
        "[common]\r\nUpdater.exe = \"app\"\r\nHelp.pdf=download\r\nCommon.dll=win\r\n"
        "Grid.OCX.bak=Dll\r\n");
    for (const auto* name : {L"DovoRAR.exe", L"Pos.dll", L"DovaniShop.exe", L"Updater.exe",
                             L"Help.pdf", L"Common.dll", L"Ignored.exe"}) {
        Publish(name, "bytes of " + std::string(name, name + std::wcslen(name)));
    }
    Publish(L"Report.ocx", "MZ report");
    Publish(L"Grid.OCX.bak", "MZ grid");
    Select(true, true);

    EXPECT_TRUE(Run());

    EXPECT_THAT(Fetched(),
                ElementsAre(L"DovoRAR.exe", L"Pos.dll", L"DovaniShop.exe", L"Report.ocx",
                            L"Updater.exe", L"Help.pdf", L"Common.dll", L"Grid.OCX.bak"));
    EXPECT_EQ(At(kSetup + L"DovoRAR.exe"), "bytes of DovoRAR.exe");
    EXPECT_EQ(At(kSetup + L"DLL\\Pos.dll"), "bytes of Pos.dll");
    EXPECT_EQ(At(kSetup + L"DovaniShop.exe"), "bytes of DovaniShop.exe");
    EXPECT_EQ(At(L"C:\\Windows\\system32\\Report.ocx"), "MZ report");
    EXPECT_EQ(At(kSetup + L"Updater.exe"), "bytes of Updater.exe");
    EXPECT_EQ(At(kSetup + L"Download\\Help.pdf"), "bytes of Help.pdf");
    EXPECT_EQ(At(L"C:\\Windows\\Common.dll"), "bytes of Common.dll");
    EXPECT_EQ(At(kSetup + L"DLL\\Grid.OCX.bak"), "MZ grid");
    EXPECT_THAT(Registered(),
                ElementsAre(L"C:\\Windows\\system32\\Report.ocx", kSetup + L"DLL\\Grid.OCX.bak"));
    EXPECT_EQ(pc.comLibraries.LoadedCount(), 0);
    EXPECT_EQ(form.Window()[model::ProgressLabel].caption, L"도바니 전문점 복사 중...");
    ExpectBoxes(true, false, true, false);
}

// Only the back office is selected, so [COMMON] alone supplies the file, yet both the DLL and
// Download subfolders are still created.
TEST_F(ProgramFilesTest, TheFoldersAreMadeEvenWhenNoEntryNamesThem) {
    Manifest("[COMMON]\r\nUpdater.exe=APP\r\n");
    Publish(L"Updater.exe", "u");
    Select(false, true);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(pc.files.DirectoryExists(kSetup + L"DLL"));
    EXPECT_TRUE(pc.files.DirectoryExists(kSetup + L"Download"));
}

// With only the POS box ticked, [BACK] is skipped. The back-office box is left unticked and
// enabled, rather than cleared or disabled.
TEST_F(ProgramFilesTest, OnlyThePosProgramReadsPosAndCommonAndLeavesTheBackOfficeBoxAlone) {
    Manifest(
        "[POS]\r\nDovoRAR.exe\r\n[BACK]\r\nDovaniShop.exe=APP\r\n[COMMON]\r\nUpdater.exe=\r\n");
    Publish(L"DovoRAR.exe", "pos");
    Publish(L"DovaniShop.exe", "back");
    Publish(L"Updater.exe", "u");
    Select(true, false);

    EXPECT_TRUE(Run());

    EXPECT_THAT(Fetched(), ElementsAre(L"DovoRAR.exe", L"Updater.exe"));
    EXPECT_FALSE(pc.files.FileExists(kSetup + L"DovaniShop.exe"));
    ExpectBoxes(true, false, false, true);
}

// No duplicate check: the one file is fetched twice, placed in both folders and registered at each
// place.
TEST_F(ProgramFilesTest, AFileInTwoSectionsIsHandledTwice) {
    Manifest("[POS]\r\nShared.ocx=APP\r\n[COMMON]\r\nShared.ocx=DLL\r\n");
    Publish(L"Shared.ocx", "MZ shared");
    Select(true, true);

    EXPECT_TRUE(Run());

    EXPECT_THAT(Fetched(), ElementsAre(L"Shared.ocx", L"Shared.ocx"));
    EXPECT_THAT(Registered(), ElementsAre(kSetup + L"Shared.ocx", kSetup + L"DLL\\Shared.ocx"));
}

// With no program selected, not even the manifest is requested, Run still succeeds, and both boxes
// stay enabled.
TEST_F(ProgramFilesTest, WithNeitherProgramSelectedNothingIsFetched) {
    Select(false, false);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(pc.http.Requests().empty());
    ExpectBoxes(false, true, false, true);
}

// What fails before anything is copied: one message, no file placed, both boxes cleared.
struct EarlyFailure {
    // Used as the instantiated test's name.
    const char* name;
    std::string manifest;  // empty: the server has none
    // The file name the error message must carry.
    std::wstring named;
};

class ProgramFilesEarlyFailure : public ProgramFilesTest,
                                 public ::testing::WithParamInterface<EarlyFailure> {};

TEST_P(ProgramFilesEarlyFailure, ReportsTheFileAndClearsBothBoxes) {
    const auto& c = GetParam();
    if (!c.manifest.empty()) Manifest(c.manifest);
    for (const auto* name : {L"DovoRAR.exe", L"DovaniShop.exe"}) Publish(name, "program");
    Select(true, true);
    pc.dialogs.ExpectError(DownloadFailed(c.named));

    EXPECT_FALSE(Run());

    // Even DovoRAR.exe, which is published and listed before Missing.dll, is not placed. So every
    // listed file is checked on the server before any folder is made or any file copied.
    EXPECT_TRUE(Entries(pc, kSetup).empty()) << "nothing placed, no folder made";
    ExpectBoxes(false, true, false, true);
}

// A manifest whose selected sections list nothing is also a failure, reported with an empty name.
// A server with no manifest names the manifest itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFilesEarlyFailure,
    ::testing::Values(
        EarlyFailure{"NoManifest", "", L"DovaniSetup.ini"},
        EarlyFailure{"EmptySections", "[POS]\r\n[BACK]\r\n; none\r\n[OTHER]\r\nA.exe=APP\r\n", L""},
        EarlyFailure{"FileMissingOnServer",
                     "[POS]\r\nDovoRAR.exe=APP\r\nMissing.dll=DLL\r\n[BACK]\r\nDovaniShop.exe\r\n",
                     L"Missing.dll"}),
    [](const auto& info) { return std::string(info.param.name); });

// A manifest key must stay a bare file name; any other is refused before a listed file is fetched.
class ProgramFilesUnsafeName : public ProgramFilesTest,
                               public ::testing::WithParamInterface<std::wstring> {};

// Each character is narrowed by truncation, which is exact for these ASCII names. The bad name
// follows a valid entry, so an empty Fetched shows that all names are checked before the first
// file is requested.
TEST_P(ProgramFilesUnsafeName, IsRefusedBeforeAnythingIsFetched) {
    const std::wstring name = GetParam();
    const std::string narrow(name.begin(), name.end());
    Manifest("[POS]\r\nDovoRAR.exe=APP\r\n" + narrow + "=APP\r\n");
    Publish(L"DovoRAR.exe", "program");
    Select(true, false);
    pc.dialogs.ExpectError(DownloadFailed(name));

    EXPECT_FALSE(Run());

    EXPECT_TRUE(Fetched().empty());
    EXPECT_TRUE(Entries(pc, kSetup).empty());
    ExpectBoxes(false, true, false, true);
}

// The cases cover an empty name, a parent reference, a rooted path, a drive-relative path, a
// drive-absolute path, a backslash or slash subfolder, a bare "..", and a colon stream suffix.
INSTANTIATE_TEST_SUITE_P(Names, ProgramFilesUnsafeName,
                         ::testing::Values(L"", L"..\\Startup.exe", L"\\Windows\\evil.dll",
                                           L"C:evil.dll", L"C:\\evil.dll", L"DLL\\a.dll",
                                           L"sub/a.dll", L"..", L"a.exe:stream"));

// The held-open file draws a question first. Answering no (false) stops the run with the copy
// error and system message 32. DovoRAR.exe keeps its new bytes, Demon.exe keeps its old ones,
// Last.exe is never copied, and both boxes are cleared.
TEST_F(ProgramFilesTest, AFailedCopyKeepsWhatWasCopiedAndNamesTheFile) {
    Manifest("[POS]\r\nDovoRAR.exe=APP\r\nDemon.exe=APP\r\nLast.exe=APP\r\n");
    for (const auto* name : {L"DovoRAR.exe", L"Demon.exe", L"Last.exe"}) Publish(name, "new");
    pc.files.AddFile(kSetup + L"Demon.exe", {.contents = "running", .heldOpen = true});
    Select(true, true);
    pc.dialogs.ExpectConfirmation(
        L"'Demon.exe' 파일이 실행 중이거나 열려있어 설치할 수 없습니다.\r설치를 계속 하려면 해당 "
        L"프로그램을 종료하고 '예'를 누르십시오.\r'아니요'를 누르면 설치가 중단됩니다.",
        false);
    pc.dialogs.ExpectError(L"도바니 전문점(Demon.exe) 파일을 복사하지 못했습니다.\r" +
                           pc.system.SystemMessage(32));

    EXPECT_FALSE(Run());

    EXPECT_EQ(At(kSetup + L"DovoRAR.exe"), "new");
    EXPECT_EQ(At(kSetup + L"Demon.exe"), "running");
    EXPECT_FALSE(pc.files.FileExists(kSetup + L"Last.exe"));
    ExpectBoxes(false, true, false, true);
}

// The callback releases the file while the question is shown, so after "yes" the copy is retried
// and replaces the old bytes.
TEST_F(ProgramFilesTest, AProgramClosedWhileTheQuestionIsOpenIsReplaced) {
    Manifest("[POS]\r\nDemon.exe=APP\r\n");
    Publish(L"Demon.exe", "new");
    pc.files.AddFile(kSetup + L"Demon.exe", {.contents = "running", .heldOpen = true});
    Select(true, false);
    pc.dialogs.ExpectConfirmation(
        L"'Demon.exe' 파일이 실행 중이거나 열려있어 설치할 수 없습니다.\r설치를 계속 하려면 해당 "
        L"프로그램을 종료하고 '예'를 누르십시오.\r'아니요'를 누르면 설치가 중단됩니다.",
        true, [this] { pc.files.SetHeldOpen(kSetup + L"Demon.exe", false); });

    EXPECT_TRUE(Run());
    EXPECT_EQ(At(kSetup + L"Demon.exe"), "new");
}

// A file named Download blocks the second folder, giving message 183. DLL was already made, so the
// folders are created in turn and the run stops at the first failure, before any file is copied.
TEST_F(ProgramFilesTest, AProgramFolderThatCannotBeMadeFailsWithItsMessage) {
    Manifest("[POS]\r\nDovoRAR.exe=APP\r\n");
    Publish(L"DovoRAR.exe", "program");
    pc.files.AddFile(kSetup + L"Download", {.contents = "a file in the way"});
    Select(true, false);
    pc.dialogs.ExpectError(L"도바니 전문점 폴더를 만들 수 없습니다.\r" +
                           pc.system.SystemMessage(183));

    EXPECT_FALSE(Run());

    EXPECT_TRUE(pc.files.DirectoryExists(kSetup + L"DLL"));
    EXPECT_FALSE(pc.files.FileExists(kSetup + L"DovoRAR.exe"));
    ExpectBoxes(false, true, false, true);
}

// The failed registration throws out of Run rather than showing a dialog. Files placed before it
// stay, including the broken one, the next file is never copied, and the boxes are still cleared.
TEST_F(ProgramFilesTest, AControlThatCannotRegisterRaisesAndClearsBothBoxes) {
    Manifest("[POS]\r\nGood.exe=APP\r\nBroken.ocx=APP\r\nLater.exe=APP\r\n");
    Publish(L"Good.exe", "good");
    Publish(L"Broken.ocx", "not a library");
    Publish(L"Later.exe", "later");
    Select(true, true);

    EXPECT_THROW(Run(), platform::PlatformError);

    EXPECT_EQ(At(kSetup + L"Good.exe"), "good");
    EXPECT_EQ(At(kSetup + L"Broken.ocx"), "not a library");
    EXPECT_FALSE(pc.files.FileExists(kSetup + L"Later.exe"));
    ExpectBoxes(false, true, false, true);
}

}  // namespace
}  // namespace dovani

/*
 * Drives deployment::UninstallProgram on a simulated PC prepared as an install leaves it, then
 * checks what goes and what stays: program files, system-folder libraries named in the list file,
 * links, registry values, and the database folder. The fixture records the folder handed to the
 * firewall step and reads back the batch file and the unregistration calls. Each test arranges one
 * twist, names the dialogs it expects in order, and then calls Uninstall. A second group passes
 * folders that must be refused and checks that nothing was touched. A third group starts the setup
 * program with an uninstall command line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deployment/Uninstall.h"
#include "support/SimTestSupport.h"

namespace dovani::test {
namespace {

using platform::RootKey;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The trailing backslash matters, because every path below is built by plain concatenation.
const std::wstring kFolder = L"D:\\DovaniPOS\\DovoRAR\\";
const std::wstring kSystem = L"C:\\Windows\\system32\\";
const std::wstring kProductKey = L"SOFTWARE\\DovaniPOS\\DovaniShop";
const std::wstring kUninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kRunOnceKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The batch file is written only when some file could not be deleted; the held-open tests read it
// back through Batch.
const std::wstring kBatch = L"C:\\Windows\\DovaniDel.bat";
const std::wstring kDesktop = L"C:\\Users\\Public\\Desktop\\";
const std::wstring kPrograms = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\";
// The Start Menu group tree; the main test expects its top folder to go while kPrograms itself
// stays.
const std::wstring kGroup = kPrograms + L"도바니포스\\도바니 전문점\\";

// These are the exact texts the simulated dialogs must receive. The first two are the refusal
// messages. kSomeFilesLeft comes before kDone whenever files remain.
const std::wstring kNotGiven =
    L"도바니 전문점 설치 폴더를 지정하지 않아 설치를 제거할 수 없습니다.";
const std::wstring kInSystemFolder =
    L"도바니 전문점 프로그램이 시스템 폴더에 설치되어 있어 제거할 수 없습니다.";
const std::wstring kSomeFilesLeft =
    L"도바니 전문점 프로그램 제거 도중 일부 파일이 삭제되지 않았습니다.\r재부팅하면 지워지지만 "
    L"지워지지 않을 경우 수동으로 제거하십시오.";
const std::wstring kDone = L"도바니 전문점 프로그램 제거가 완료되었습니다.";

// An installation as the install chain leaves it: programs, a control, the VAN files in the
// system folder with their list, the database folder, links, the registry entries.
class UninstallTest : public SimPcTest {
  protected:
    // Sets the folders in the form state that the uninstaller reads; UninstallFolder is the folder
    // it removes. It then lays out files, links and registry entries as an install would.
    UninstallTest() {
        State().WindowsFolder = L"C:\\Windows\\";
        State().SystemFolder = kSystem;
        State().ProgramFilesFolder = L"C:\\Program Files\\";
        State().UninstallFolder = kFolder;
        for (const auto* name : {L"DovaniShop.exe", L"DovoRAR.exe", L"Demon.exe", L"Config.ini"}) {
            pc_.files.AddFile(kFolder + name);
        }
        // The two .ocx files are the ones the main test expects to be unregistered: the folder's
        // control first, then the system folder's.
        pc_.files.AddFile(kFolder + L"Grid.ocx", {.contents = "MZ"});
        pc_.files.AddFile(kFolder + L"Data\\DovaniShop_Data.mdf");
        pc_.files.AddFile(kFolder + L"Data\\DovaniShop_Log.ldf");
        pc_.files.AddFile(kFolder + L"Skin\\Blue\\back.bmp");
        pc_.files.AddFile(kSystem + L"KiccPos.ocx", {.contents = "MZ"});
        pc_.files.AddFile(kSystem + L"KiccComm.dll");
        // The list has a section line followed by full paths. The VAN-list test shows which of
        // these lines actually lead to a deletion.
        WriteVanList({L"[KICC_s]", kSystem + L"KiccPos.ocx", kSystem + L"KiccComm.dll"});

        pc_.files.AddFolder(kDesktop);
        AddLink(kDesktop + L"도바니 전문점 POS.lnk", kFolder + L"DovoRAR.exe");
        AddLink(kDesktop + L"도바니 전문점 관리.lnk", kFolder + L"DovaniShop.exe");
        AddLink(kGroup + L"도바니 전문점 POS.lnk", kFolder + L"DovoRAR.exe");
        AddLink(kGroup + L"도바니 전문점 관리.lnk", kFolder + L"DovaniShop.exe");
        AddLink(kGroup + L"도바니 전문점 제거.lnk", L"C:\\Windows\\DovaniShopSetup.exe");
        // The removal link points at the setup program that is running.
        pc_.system.Settings().modulePath = L"C:\\Windows\\DovaniShopSetup.exe";

        // The uninstaller removes the path value, but guest must survive, which shows the product
        // key itself is kept.
        pc_.registry.WriteString(RootKey::LocalMachine, kProductKey, L"path", kFolder);
        pc_.registry.WriteString(RootKey::LocalMachine, kProductKey, L"guest", L"1");
        pc_.registry.WriteString(RootKey::LocalMachine, kUninstallKey + L"\\DovaniShop",
                                 L"DisplayName", L"도바니 전문점");
        // The RunOnce key starts empty. The no-RunOnce test shows a value is written into it only
        // when the key already exists.
        pc_.registry.CreateKey(RootKey::LocalMachine, kRunOnceKey);
    }

    // Ends every line with CRLF, including the last one, and stores the text in the system code
    // page, the same form in which Batch and the installer read it back.
    void WriteVanList(const std::vector<std::wstring>& lines) {
        std::wstring text;
        for (const auto& line : lines) text += line + L"\r\n";
        pc_.files.AddFile(kFolder + L"VANList.ini",
                          {.contents = pc_.system.ToSystemCodePage(text)});
    }
    // Creates the parent folder first. If the save fails, ASSERT_TRUE returns only from this
    // helper, and the calling test goes on.
    void AddLink(const std::wstring& file, const std::wstring& target) {
        pc_.files.AddFolder(file.substr(0, file.rfind(L'\\')));
        const auto link = pc_.shellLinks.Create();
        link->SetPath(target);
        ASSERT_TRUE(link->Save(file));
    }

    // Runs the uninstall with only the firewall step replaced. The step records its folder and
    // whether the desktop link still existed at that moment, which proves the firewall rules are
    // removed before anything else.
    void Uninstall() {
        deployment::UninstallSteps steps;
        steps.RemoveFirewallRules = [this](const std::wstring& folder) {
            firewallCalls.push_back(folder);
            // The rules go first, while everything else is still in place.
            linksAtFirewall = pc_.files.FileExists(kDesktop + L"도바니 전문점 POS.lnk");
        };
        deployment::UninstallProgram(Form().Context(), steps);
    }
    // Decodes the batch file from the system code page, or returns an empty string if no batch
    // file was written.
    std::wstring Batch() {
        const auto bytes = pc_.files.ReadBytes(kBatch);
        return bytes ? pc_.system.FromSystemCodePage(*bytes) : L"";
    }
    // Keeps only the Unregister calls, in call order, so a test can assert which controls were
    // released and in what sequence.
    std::vector<std::wstring> Unregistered() {
        std::vector<std::wstring> paths;
        for (const auto& call : pc_.comLibraries.Calls()) {
            if (call.entry == platform::ComServerEntry::Unregister) paths.push_back(call.path);
        }
        return paths;
    }

    // Filled only by the replaced firewall step; linksAtFirewall stays false if that step never
    // runs.
    std::vector<std::wstring> firewallCalls;
    bool linksAtFirewall = false;
};

// A main window is open but ignores the end-session query, and no file is held. Everything except
// the Data folder goes, along with the folder that holds Data.
TEST_F(UninstallTest, RemovesTheInstallationAndKeepsTheDatabaseFolderWithWhatHoldsIt) {
    pc_.windows.AddWindow({.className = L"TMain_F", .title = L"PosMainForm"});
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    EXPECT_THAT(firewallCalls, ElementsAre(kFolder));
    EXPECT_TRUE(linksAtFirewall);
    // Controls are unregistered before deletion: the folder's control first, then the one the list
    // names in the system folder.
    EXPECT_THAT(Unregistered(), ElementsAre(kFolder + L"Grid.ocx", kSystem + L"KiccPos.ocx"));
    // Attributes yields nothing for a path that no longer exists, so this loop covers the Skin
    // folder as well as the files.
    for (const auto* name :
         {L"DovaniShop.exe", L"DovoRAR.exe", L"Grid.ocx", L"VANList.ini", L"Config.ini", L"Skin"}) {
        EXPECT_FALSE(pc_.files.Attributes(kFolder + name)) << name;
    }
    EXPECT_FALSE(pc_.files.FileExists(kSystem + L"KiccPos.ocx"));
    EXPECT_FALSE(pc_.files.FileExists(kSystem + L"KiccComm.dll"));
    // Data keeps its database files, so kFolder itself must remain as their parent.
    EXPECT_TRUE(pc_.files.FileExists(kFolder + L"Data\\DovaniShop_Data.mdf"));
    EXPECT_TRUE(pc_.files.FileExists(kFolder + L"Data\\DovaniShop_Log.ldf"));

    EXPECT_FALSE(pc_.files.Attributes(kDesktop + L"도바니 전문점 POS.lnk"));
    EXPECT_FALSE(pc_.files.Attributes(kDesktop + L"도바니 전문점 관리.lnk"));
    // The link group is removed up to, but not including, the Programs folder.
    EXPECT_FALSE(pc_.files.DirectoryExists(kPrograms + L"도바니포스"));
    EXPECT_TRUE(pc_.files.DirectoryExists(kPrograms));

    const auto& sent = pc_.windows.Sent();
    // The query is sent three times while the window stays open; the suite-program test shows that
    // one message is enough when the window closes.
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& message : sent) {
        EXPECT_EQ(message.title, L"PosMainForm");
        EXPECT_EQ(message.message, platform::wm::QueryEndSession);
        EXPECT_EQ(message.wParam, 0u);
        EXPECT_EQ(message.lParam, 0);
    }

    // The product key keeps its other values, and the Uninstall parent key stays with only the
    // product's subkey gone.
    EXPECT_FALSE(pc_.registry.ValueExists(RootKey::LocalMachine, kProductKey, L"path"));
    EXPECT_EQ(pc_.registry.ReadString(RootKey::LocalMachine, kProductKey, L"guest"), L"1");
    EXPECT_FALSE(pc_.registry.KeyExists(RootKey::LocalMachine, kUninstallKey + L"\\DovaniShop"));
    EXPECT_TRUE(pc_.registry.KeyExists(RootKey::LocalMachine, kUninstallKey));
    EXPECT_THAT(pc_.registry.ValueNames(RootKey::LocalMachine, kRunOnceKey), IsEmpty());
    // No file was held open, so no batch file is written and RunOnce gets no value.
    EXPECT_FALSE(pc_.files.FileExists(kBatch));
    // The security module's uninstallers are not there: nothing is started.
    EXPECT_THAT(pc_.processes.Starts(), IsEmpty());
}

// Data keeps only its .ldf log here, and that no longer protects it. The folder and the now-empty
// D:\DovaniPOS go, but a sibling folder and the drive root remain.
TEST_F(UninstallTest, WithoutDatabaseFilesTheFolderAndItsEmptyParentsGoButTheDriveStays) {
    pc_.files.DeleteFile(kFolder + L"Data\\DovaniShop_Data.mdf");
    // A database file directly in the folder is deleted like any other file.
    pc_.files.AddFile(kFolder + L"Old.mdf");
    pc_.files.AddFile(L"D:\\Backup\\keep.txt");
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    // Empty parents are removed upward but stop at the first one that still holds something, and
    // the drive root is never removed.
    EXPECT_FALSE(pc_.files.DirectoryExists(L"D:\\DovaniPOS"));
    EXPECT_TRUE(pc_.files.FileExists(L"D:\\Backup\\keep.txt"));
    EXPECT_TRUE(pc_.files.DirectoryExists(L"D:\\"));
}

// Each of the two removal programs that exists is started with -u, hidden and waited for, the
// Program Files one before the system-folder one.
TEST_F(UninstallTest, ASecurityModuleThatIsThereIsAskedToRemoveItselfHiddenAndWaitedFor) {
    const std::wstring softCamp =
        L"C:\\Program Files\\SoftCamp\\Secure KeyStroke for POS\\UnSCSKPOS.exe";
    pc_.files.AddFile(softCamp);
    pc_.files.AddFile(kSystem + L"POSManager.exe");
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    const auto starts = pc_.processes.Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].file, softCamp);
    EXPECT_EQ(starts[1].file, kSystem + L"POSManager.exe");
    for (const auto& start : starts) {
        EXPECT_EQ(start.parameters, L"-u");
        EXPECT_FALSE(start.shown);
        EXPECT_TRUE(start.waited);
    }
}

// Held files are written into the batch file: system-folder files first, then the folder's files
// in their own order, with percent signs doubled so cmd keeps them literal. The batch file's last
// line deletes the batch file itself. A RunOnce value named after the batch file holds its quoted
// path.
TEST_F(UninstallTest, FilesHeldOpenGoToTheBatchFileWhichRunsOnceAtTheNextLogon) {
    // A running POS holds its program and a VAN library; it does not end when asked.
    pc_.files.SetHeldOpen(kFolder + L"DovoRAR.exe", true);
    pc_.files.SetHeldOpen(kSystem + L"KiccComm.dll", true);
    pc_.files.AddFile(kFolder + L"100%.log", {.heldOpen = true});
    pc_.dialogs.ExpectInformation(kSomeFilesLeft);
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    EXPECT_EQ(Batch(),
              L"del \"C:\\Windows\\system32\\KiccComm.dll\"\r\n"
              L"del \"D:\\DovaniPOS\\DovoRAR\\DovoRAR.exe\"\r\n"
              L"del \"D:\\DovaniPOS\\DovoRAR\\100%%.log\"\r\n"
              L"del \"C:\\Windows\\DovaniDel.bat\"\r\n");
    EXPECT_EQ(pc_.registry.ReadString(RootKey::LocalMachine, kRunOnceKey, L"DovaniDel.bat"),
              L"\"C:\\Windows\\DovaniDel.bat\"");
    // Files that were not held are still deleted directly and do not appear in the batch file.
    EXPECT_FALSE(pc_.files.FileExists(kFolder + L"DovaniShop.exe"));
}

// On the first message, the window's handler releases the file and closes itself. So only one
// message is sent, the file is deleted directly, and no batch file is needed.
TEST_F(UninstallTest, ASuiteProgramThatEndsWhenAskedLetsItsFileGo) {
    pc_.files.SetHeldOpen(kFolder + L"DovaniShop.exe", true);
    pc_.windows.AddWindow(
        {.className = L"TfrmMain", .title = L"DovaniShop", .onMessage = [this](unsigned) {
             pc_.files.SetHeldOpen(kFolder + L"DovaniShop.exe", false);
             pc_.windows.CloseWindow(L"DovaniShop");
         }});
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    EXPECT_FALSE(pc_.files.FileExists(kFolder + L"DovaniShop.exe"));
    EXPECT_EQ(pc_.windows.Sent().size(), 1u);
    EXPECT_FALSE(pc_.files.FileExists(kBatch));
}

// Without the RunOnce key the batch file is still written, but the key is not created in order to
// register it.
TEST_F(UninstallTest, WithoutARunOnceKeyTheBatchIsWrittenButNoKeyIsMade) {
    pc_.registry.DeleteKey(RootKey::LocalMachine, kRunOnceKey);
    pc_.files.SetHeldOpen(kFolder + L"DovoRAR.exe", true);
    pc_.dialogs.ExpectInformation(kSomeFilesLeft);
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    EXPECT_TRUE(pc_.files.FileExists(kBatch));
    EXPECT_FALSE(pc_.registry.KeyExists(RootKey::LocalMachine, kRunOnceKey));
}

// A path with a control character cannot go into the batch file. It is named in an error after a
// carriage return, and because nothing else was held, neither a batch file nor a RunOnce value
// appears.
TEST_F(UninstallTest, APathCmdCannotQuoteIsLeftOutOfTheBatchAndNamed) {
    // The literal is split so that the hex escape cannot absorb the letter b that follows it.
    const std::wstring odd = kFolder +
                             L"a\x01"
                             L"b.log";
    pc_.files.AddFile(odd, {.heldOpen = true});
    pc_.dialogs.ExpectError(
        L"도바니 전문점 프로그램 제거 도중 다음 파일은 경로에 배치 파일에 쓸 수 없는 문자가 있어 "
        L"자동으로 지울 수 없습니다. 수동으로 제거하십시오.\r" +
        odd);
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    EXPECT_FALSE(pc_.files.FileExists(kBatch));
    EXPECT_THAT(pc_.registry.ValueNames(RootKey::LocalMachine, kRunOnceKey), IsEmpty());
}

// The read-only attribute does not stop the file from being deleted.
TEST_F(UninstallTest, AReadOnlyFileIsDeletedToo) {
    pc_.files.AddFile(kFolder + L"Readme.txt", {.attributes = platform::attr::ReadOnly});
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    EXPECT_FALSE(pc_.files.FileExists(kFolder + L"Readme.txt"));
}

// Of these lines, only the differently cased path to an existing file directly in the system
// folder leads to a deletion, so path comparison ignores case. Blank lines, other folders,
// subfolders, a parent step, a folder and a missing file are all skipped.
TEST_F(UninstallTest, OnlyVanListLinesThatNameAFileDirectlyInTheSystemFolderAreDeleted) {
    pc_.files.AddFile(L"D:\\Other\\Shared.dll");
    pc_.files.AddFile(kSystem + L"drivers\\Kicc.sys");
    pc_.files.AddFile(L"C:\\Windows\\win.ini");
    pc_.files.AddFolder(kSystem + L"KiccDrv");
    // The fixture's list is removed so that only the new lines are read.
    pc_.files.DeleteFile(kFolder + L"VANList.ini");
    WriteVanList({L"[KICC_s]", L"", L"D:\\Other\\Shared.dll", kSystem + L"drivers\\Kicc.sys",
                  kSystem + L"..\\win.ini", kSystem + L"KiccDrv", kSystem + L"Gone.dll",
                  L"c:\\windows\\SYSTEM32\\KiccComm.dll"});
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    EXPECT_TRUE(pc_.files.FileExists(L"D:\\Other\\Shared.dll"));
    EXPECT_TRUE(pc_.files.FileExists(kSystem + L"drivers\\Kicc.sys"));
    EXPECT_TRUE(pc_.files.FileExists(L"C:\\Windows\\win.ini"));
    EXPECT_TRUE(pc_.files.DirectoryExists(kSystem + L"KiccDrv"));
    EXPECT_TRUE(pc_.files.FileExists(kSystem + L"KiccPos.ocx"));  // not listed any more
    EXPECT_FALSE(pc_.files.FileExists(kSystem + L"KiccComm.dll"));
    // A missing file makes no batch line.
    EXPECT_FALSE(pc_.files.FileExists(kBatch));
}

// Junctions inside the folder are removed as entries. The contents of their targets stay,
// including a file the preset places in the system folder.
TEST_F(UninstallTest, JunctionsInsideTheFolderGoWithoutWhatTheyLeadTo) {
    pc_.files.AddFile(L"C:\\Windows\\win.ini");
    pc_.files.AddFile(L"D:\\Photos\\shop.jpg");
    pc_.files.AddJunction(kFolder + L"Windows", L"C:\\Windows");
    pc_.files.AddJunction(kFolder + L"Skin\\Photos", L"D:\\Photos");
    pc_.dialogs.ExpectInformation(kDone);

    Uninstall();

    EXPECT_FALSE(pc_.files.Attributes(kFolder + L"Windows"));
    EXPECT_FALSE(pc_.files.Attributes(kFolder + L"Skin"));
    EXPECT_TRUE(pc_.files.FileExists(L"C:\\Windows\\win.ini"));
    EXPECT_TRUE(pc_.files.FileExists(kSystem + L"kernel32.dll"));
    EXPECT_TRUE(pc_.files.FileExists(L"D:\\Photos\\shop.jpg"));
}

// --- folders that are never removed --------------------------------------------------------------

struct BadTarget {
    // Used both as the product key's path value and as UninstallFolder.
    const wchar_t* folder;
    bool notGiven;  // the first message; otherwise the system-folder message
};

// Each folder is refused before any step runs. Empty, relative and nonexistent paths give the
// first message. Drive roots, the Windows tree in any case or with a trailing dot or a parent
// step, Program Files, the users root, and any path that passes through a junction give the
// system-folder message.
TEST(UninstallRefusal, NothingIsTouchedForAFolderThatIsNotTheSuitesOwn) {
    const BadTarget targets[] = {
        {L"", true},
        {L"D:\\Nowhere\\", true},
        {L"DovaniPOS", true},  // relative to the current folder
        {L"D:", false},
        {L"D:\\", false},
        {L"C:\\", false},
        {L"C:\\Windows", false},
        {L"c:\\WINDOWS\\", false},
        {L"C:\\Windows\\system32\\", false},
        {L"C:\\Windows\\Temp\\Dovani\\", false},
        {L"C:\\Windows.\\", false},
        {L"C:\\Users\\..\\Windows\\", false},
        {L"C:\\Program Files", false},
        {L"C:\\Program Files\\", false},
        {L"C:\\Users\\", false},
        {L"D:\\Link\\", false},
        {L"D:\\Link\\Temp\\", false},
        {L"D:\\Shop\\Elsewhere\\", false},
    };
    for (const auto& target : targets) {
        const std::wstring folder = target.folder;
        SCOPED_TRACE(std::string(folder.begin(), folder.end()));
        // A fresh PC for each target, so that nothing one refusal might change carries into the
        // next case.
        sim::SimPc pc(sim::WindowsPreset::Win7x86);
        const std::vector<std::wstring> files = {L"C:\\Windows\\win.ini",
                                                 L"C:\\Windows\\Temp\\Dovani\\DovoRAR.exe",
                                                 L"C:\\Program Files\\Common Files\\x.dll",
                                                 L"C:\\Users\\Owner\\notes.txt",
                                                 L"D:\\DovaniPOS\\DovoRAR.exe",
                                                 L"D:\\Other\\DovoRAR.exe"};
        for (const auto& file : files) pc.files.AddFile(file);
        pc.files.AddJunction(L"D:\\Link", L"C:\\Windows");
        pc.files.AddJunction(L"D:\\Shop", L"D:\\Other");
        pc.files.AddFolder(L"D:\\Other\\Elsewhere");
        pc.files.SetCurrentDirectory(L"D:\\");
        pc.registry.WriteString(RootKey::LocalMachine, kProductKey, L"path", folder);
        Installer installer(pc);
        auto& state = installer.form.State();
        state.WindowsFolder = L"C:\\Windows\\";
        state.SystemFolder = kSystem;
        state.ProgramFilesFolder = L"C:\\Program Files\\";
        state.UninstallFolder = folder;
        pc.dialogs.ExpectError(target.notGiven ? kNotGiven : kInSystemFolder);
        bool firewall = false;
        deployment::UninstallSteps steps;
        // Set only if the firewall step is reached, which must not happen before a refusal.
        steps.RemoveFirewallRules = [&](const std::wstring&) { firewall = true; };

        deployment::UninstallProgram(installer.form.Context(), steps);

        ExpectScriptDone(pc.dialogs);
        EXPECT_FALSE(firewall);
        for (const auto& file : files) EXPECT_TRUE(pc.files.FileExists(file));
        // The junction itself must survive, not just the files of its target.
        EXPECT_TRUE(pc.files.JunctionTarget(L"D:\\Link"));
        EXPECT_THAT(pc.files.ShellDeleteLog(), IsEmpty());
        EXPECT_THAT(pc.comLibraries.Calls(), IsEmpty());
        EXPECT_THAT(pc.processes.Starts(), IsEmpty());
        // The path value is kept, whereas a completed uninstall removes it.
        EXPECT_TRUE(pc.registry.ValueExists(RootKey::LocalMachine, kProductKey, L"path"));
    }
}

// On the XP preset the profiles root lies outside the Windows folder, and it is still refused as a
// system folder.
TEST(UninstallRefusal, OnXpTheProfilesRootIsDocumentsAndSettings) {
    sim::SimPc pc(sim::WindowsPreset::XpSp2);
    pc.files.AddFile(L"C:\\Documents and Settings\\Owner\\notes.txt");
    Installer installer(pc);
    installer.form.State().WindowsFolder = L"C:\\WINDOWS\\";
    installer.form.State().UninstallFolder = L"C:\\Documents and Settings";
    pc.dialogs.ExpectError(kInSystemFolder);

    deployment::UninstallProgram(installer.form.Context(), {});

    ExpectScriptDone(pc.dialogs);
    EXPECT_TRUE(pc.files.FileExists(L"C:\\Documents and Settings\\Owner\\notes.txt"));
}

// --- started with "/uninstall" -------------------------------------------------------------------

TEST(UninstallMode, AConfirmedUninstallRemovesTheFolderGivenOnTheCommandLine) {
    // The arguments are the switch, the folder and one more value. After the question is
    // confirmed, FormCreate removes the folder and terminates the form.
    sim::SimPc pc(sim::WindowsPreset::Win7x86);
    pc.system.Settings().arguments = {L"/uninstall", kFolder, L"Shop"};
    pc.files.AddFile(kFolder + L"DovoRAR.exe");
    Installer installer(pc);
    pc.dialogs.ExpectConfirmation(L"도바니 전문점 프로그램을 제거하시겠습니까?", true);
    pc.dialogs.ExpectInformation(kDone);

    installer.form.FormCreate();

    ExpectScriptDone(pc.dialogs);
    EXPECT_TRUE(installer.form.Terminated());
    EXPECT_FALSE(pc.files.DirectoryExists(L"D:\\DovaniPOS"));
}

// With an empty folder argument the question still comes first, followed only by the not-given
// error, with no completion message.
TEST(UninstallMode, WithoutAFolderOnlyTheFirstMessageFollowsTheQuestion) {
    sim::SimPc pc(sim::WindowsPreset::Win7x86);
    pc.system.Settings().arguments = {L"/uninstall", L""};
    Installer installer(pc);
    pc.dialogs.ExpectConfirmation(L"도바니 전문점 프로그램을 제거하시겠습니까?", true);
    pc.dialogs.ExpectError(kNotGiven);

    installer.form.FormCreate();

    ExpectScriptDone(pc.dialogs);
    EXPECT_TRUE(installer.form.Terminated());
}

}  // namespace
}  // namespace dovani::test

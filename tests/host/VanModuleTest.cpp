// The payment network's module on the simulated PC: the package and its three unpackings, the
// controls, registry files and driver setups it brings, the list the removal reads, the security
// module, every road that fails, and the package entries that are never acted on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/SetupConst.h"
#include "core/SetupMain.h"
#include "deployment/VanModule.h"
#include "model/ControlIds.h"
#include "model/SetupLog.h"
#include "platform/ErrorCodes.h"
#include "platform/PlatformError.h"
#include "platform/sim/SimPc.h"
#include "tests/host/DownloadTestServer.h"

namespace dovani::testing {
namespace {

using namespace platform;
using enum model::ControlId;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The extraction folder the setup runs from; downloaded files and the unpacker are placed here.
const std::wstring kSource = L"C:\\Users\\Owner\\AppData\\Local\\Temp\\7ZipSfx.000\\";
// The first unpacking goes here, and the entry names are checked here before anything reaches the
// system folder.
const std::wstring kWork = kSource + L"VANDriver\\";
const std::wstring kSystem = L"C:\\Windows\\system32\\";
const std::wstring kSetup = L"C:\\DovaniPOS\\DovoRAR\\";
const std::wstring kProgramFiles = L"C:\\Program Files\\";
const std::wstring kServer = L"http://update.test:8080";
const std::wstring kCommon = kServer + L"/FTP/Update/Common/Setup/";
const std::wstring kUnpacker = kSource + L"7za.exe";
const std::wstring kKicc = L"KICC (한국정보통신) VAN 모듈";
const std::wstring kSecurityRemover =
    kProgramFiles + L"SoftCamp\\Secure KeyStroke for POS\\UnSCSKPOS.exe";
// The item index in the combo box that VanPc fills from core::VANNames; the expected caption kKicc
// depends on which entry sits at this index.
constexpr int kKiccIndex = 4;

// One key for the whole run, created on first use. It signs everything SignedFolder publishes, and
// its public part is the only key the update server accepts.
const TestKey& PublisherKey() {
    static const TestKey key("test-private.pem");
    return key;
}

// Builds the unpacker command line: x and -y, the output folder quoted directly after -o, then the
// archive path in quotes. Unpack parses this same layout back out.
std::wstring Unpacking(const std::wstring& into, const std::wstring& archive) {
    return L"x -y -o\"" + into + L"\" \"" + kSource + archive + L"\"";
}

using Entries = std::vector<std::pair<std::wstring, std::string>>;

// The KICC package: a control, a library, a registry file and a driver setup in its own folder.
const Entries kKiccEntries = {{L"KiccPos.ocx", "MZ kicc control"},
                              {L"KiccComm.dll", "MZ kicc library"},
                              {L"Kicc.reg", "REGEDIT4 kicc"},
                              {L"VANDriver\\KiccDrv.exe", "MZ kicc driver"}};

// Passes the file system through, and adds names to the listings of one folder, as a package could
// name its entries; the names themselves lead nowhere.
class ExtraNames final : public FileSystem {
  public:
    explicit ExtraNames(FileSystem& files) : f_(files) {}
    // Only one folder is kept, so a later Add with a different folder moves every earlier name to
    // that folder as well.
    void Add(const std::wstring& folder, std::wstring name) {
        folder_ = folder;
        names_.push_back(std::move(name));
    }

    // Every call except List passes straight to the wrapped file system.
    bool FileExists(const std::wstring& p) override { return f_.FileExists(p); }
    bool DirectoryExists(const std::wstring& p) override { return f_.DirectoryExists(p); }
    std::optional<std::uint32_t> Attributes(const std::wstring& p) override {
        return f_.Attributes(p);
    }
    bool SetAttributes(const std::wstring& p, std::uint32_t a) override {
        return f_.SetAttributes(p, a);
    }
    bool DeleteFile(const std::wstring& p) override { return f_.DeleteFile(p); }
    bool RemoveDirectory(const std::wstring& p) override { return f_.RemoveDirectory(p); }
    bool CopyFile(const std::wstring& s, const std::wstring& d, bool failIfExists) override {
        return f_.CopyFile(s, d, failIfExists);
    }
    bool MoveFile(const std::wstring& s, const std::wstring& d) override {
        return f_.MoveFile(s, d);
    }
    bool CreateDirectories(const std::wstring& p) override { return f_.CreateDirectories(p); }
    int ShellDelete(const std::wstring& p) override { return f_.ShellDelete(p); }
    // Names are added only for the exact pattern folder plus *.*, so a listing requested with any
    // other pattern sees none of them.
    std::vector<std::wstring> List(const std::wstring& pattern) override {
        auto names = f_.List(pattern);
        if (!folder_.empty() && pattern == folder_ + L"*.*") {
            names.insert(names.end(), names_.begin(), names_.end());
        }
        return names;
    }
    std::optional<std::string> ReadBytes(const std::wstring& p) override { return f_.ReadBytes(p); }
    bool WriteBytes(const std::wstring& p, const std::string& b) override {
        return f_.WriteBytes(p, b);
    }
    std::optional<FileTime> LastWriteTime(const std::wstring& p) override {
        return f_.LastWriteTime(p);
    }
    bool SetLastWriteTime(const std::wstring& p, FileTime t) override {
        return f_.SetLastWriteTime(p, t);
    }
    std::optional<std::uint64_t> FileSize(const std::wstring& p) override { return f_.FileSize(p); }
    std::optional<FileVersion> VersionResource(const std::wstring& p) override {
        return f_.VersionResource(p);
    }
    DriveType GetDriveType(const std::wstring& r) override { return f_.GetDriveType(r); }
    std::wstring CurrentDirectory() override { return f_.CurrentDirectory(); }
    bool SetCurrentDirectory(const std::wstring& p) override { return f_.SetCurrentDirectory(p); }
    std::wstring FullPathName(const std::wstring& p) override { return f_.FullPathName(p); }

  private:
    // Borrowed, not owned. VanPc declares pc before this wrapper, so the target outlives it.
    FileSystem& f_;
    std::wstring folder_;
    std::vector<std::wstring> names_;
};

// Copies every port of the simulated PC except the file system. The form sees ExtraNames, while
// tests still arrange files through pc.files directly.
Platform WithFiles(const Platform& p, FileSystem& files) {
    return {p.system, files,          p.registry,   p.dialogs,      p.pump,      p.processes,
            p.http,   p.checkAndHold, p.shellLinks, p.comLibraries, p.profiles,  p.services,
            p.sql,    p.fonts,        p.power,      p.windows,      p.supportLog};
}

// A Korean Windows 7 with the programs' folder made, KICC chosen without a security module, the
// packages signed on the update server, and a 7-Zip that lays out the archive it is given where
// it is told.
struct VanPc {
    // Fills both combo boxes from core's name tables, ticks and enables the module box, selects
    // the network at kKiccIndex with no security module, and requires every dialog to carry the
    // setup caption.
    VanPc() {
        auto& w = form.Window();
        w.SetItems(VANModuleComboBox, {core::VANNames.begin(), core::VANNames.end()});
        w.SetItems(VANSecurityModuleComboBox,
                   {core::VANSecurityModuleNames.begin(), core::VANSecurityModuleNames.end()});
        w.SetCaption(VANModuleLabel, L"VAN 모듈");
        w.SetCaption(SetupFolderEdit, kSetup);
        w.SetEnabled(VANModuleCheckBox, true);
        w.SetChecked(VANModuleCheckBox, true);
        w.SetItemIndex(VANModuleComboBox, kKiccIndex);
        w.SetItemIndex(VANSecurityModuleComboBox, 0);
        auto& s = form.State();
        s.SourceFolder = kSource;
        s.SystemFolder = kSystem;
        s.ProgramFilesFolder = kProgramFiles;
        pc.files.AddFolder(kSource);
        pc.files.AddFolder(kSetup);
        pc.files.AddFolder(kSystem);
        pc.dialogs.RequireCaption(L"DovaniPOS Shop Setup");
        // The unpacker is itself downloaded from the common folder and checked against the signed
        // index like the packages.
        common.Publish(L"7za.exe", "MZ 7-Zip", sim::kDefaultClock);
        // Both network packages hold the same entries; the caption test shows the _s one is chosen
        // whenever a security module is selected.
        Package(L"KICC.7z", kKiccEntries);
        Package(L"KICC_s.7z", kKiccEntries);
        Package(L"SCSKFPInst.exe", {{L"SCSKFPInst.exe", "MZ softforum"}});
        Package(L"Pos_Installer.exe", {{L"Pos_Installer.exe", "MZ softcamp"}});
        // Each start of the unpacker lays out the named archive's entries wherever its -o option
        // points.
        pc.processes.SetProgram(kUnpacker, {.effect = [this] { Unpack(); }});
    }

    // Publishes an archive and tells the unpacker what it holds.
    void Package(const std::wstring& name, Entries entries) {
        // The body is 7z followed by each entry's contents, each preceded by a bar; for example,
        // one entry MZ gives 7z|MZ. Changing any entry therefore changes the signed bytes, while
        // archives keeps the entries for Unpack.
        std::string body = "7z";
        for (const auto& [path, contents] : entries) body += "|" + contents;
        common.Publish(name, body, sim::kDefaultClock);
        archives[name] = std::move(entries);
    }

    // Parses the newest start, which is the one now running. The quoted text after -o is the
    // target, given a trailing backslash if it lacks one, and the next quoted text is the archive,
    // looked up by its name after kSource.
    void Unpack() {
        const std::wstring parameters = pc.processes.Starts().back().parameters;
        // Adding 3 skips the -o and its opening quote.
        const auto open = parameters.find(L"-o\"") + 3;
        const auto close = parameters.find(L'"', open);
        std::wstring into = parameters.substr(open, close - open);
        if (into.back() != L'\\') into += L'\\';
        const auto archiveAt = parameters.find(L'"', close + 1) + 1;
        const std::wstring archive =
            parameters.substr(archiveAt, parameters.find(L'"', archiveAt) - archiveAt);
        pc.files.AddFolder(into);
        // A file held open by a running program stays as it was, as under 7-Zip.
        for (const auto& [path, contents] : archives[archive.substr(kSource.size())]) {
            if (!pc.files.IsHeldOpen(into + path))
                pc.files.AddFile(into + path, {.contents = contents});
        }
    }

    // Returns true both after an install and when nothing was selected; the failure tests expect
    // false.
    bool Run() { return deployment::InstallVANModule(form.Context(), server); }
    model::WindowModel& window() { return form.Window(); }
    const model::Control& operator[](model::ControlId id) { return form.Window()[id]; }
    // Lists only starts that actually began, as file, space and parameters, so a program with no
    // parameters keeps the trailing space.
    std::vector<std::wstring> Started() const {
        std::vector<std::wstring> started;
        for (const auto& start : pc.processes.Starts()) {
            if (start.started) started.push_back(start.file + L" " + start.parameters);
        }
        return started;
    }
    std::wstring VanList() {
        const auto bytes = pc.files.ReadBytes(kSetup + L"VANList.ini");
        return bytes ? pc.system.FromSystemCodePage(*bytes) : L"<none>";
    }
    void ExpectDialogsDone() const {
        EXPECT_THAT(pc.dialogs.Problems(), IsEmpty());
        EXPECT_EQ(pc.dialogs.Pending(), 0u);
    }

    // Declared in dependency order: files wraps pc.files, ports uses files, and form uses ports.
    // Moving a member up would use it before it is constructed.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    ExtraNames files{pc.files};
    Platform ports = WithFiles(pc.Ports(), files);
    core::TSetupMainForm form{ports};
    toolkit::UpdateServer server{kServer, {PublisherKey().PublicDer()}};
    SignedFolder common{pc.http, kCommon, PublisherKey()};
    std::map<std::wstring, Entries> archives;
};

// Three unpackings run in order: the work folder, the system folder, then the installation folder.
// After them come a silent registry import, the driver setup from the system folder's copy, and
// each removal program present, run with -u.
TEST(VanModule, UnpacksRegistersImportsRunsTheDriversAndListsWhatItPlaced) {
    VanPc on;
    // Interop wrappers are deleted from both folders. In the setup folder one of them is a
    // junction to the Windows folder, and only the junction goes.
    for (const auto* wrapper : {L"AxInterop.KiccPos.dll", L"Interop.KiccPos.dll"}) {
        on.pc.files.AddFile(kSystem + wrapper);
    }
    on.pc.files.AddFile(kSetup + L"AxInterop.KiccPos.dll");
    on.pc.files.AddJunction(kSetup + L"Interop.KiccPos.dll", L"C:\\Windows");
    on.pc.files.AddFile(kSecurityRemover);
    on.pc.files.AddFile(kSystem + L"POSManager.exe");

    EXPECT_TRUE(on.Run());

    EXPECT_THAT(on.pc.http.Urls(L"GET"),
                ::testing::IsSupersetOf({kCommon + L"7za.exe", kCommon + L"KICC.7z"}));
    EXPECT_THAT(on.Started(),
                ElementsAre(kUnpacker + L" " + Unpacking(kSource + L"VANDriver", L"KICC.7z"),
                            kUnpacker + L" " + Unpacking(kSystem, L"KICC.7z"),
                            kUnpacker + L" " + Unpacking(kSetup, L"KICC.7z"),
                            L"regedit.exe /s \"" + kSystem + L"Kicc.reg\"",
                            kSystem + L"VANDriver\\KiccDrv.exe ", kSecurityRemover + L" -u",
                            kSystem + L"POSManager.exe -u"));
    for (const auto& start : on.pc.processes.Starts()) {
        EXPECT_TRUE(start.waited);
        // Only the driver setups show their windows.
        EXPECT_EQ(start.shown, start.file == kSystem + L"VANDriver\\KiccDrv.exe");
    }
    // Only the control is registered; the library and the other entries are not.
    ASSERT_EQ(on.pc.comLibraries.Calls().size(), 1u);
    EXPECT_EQ(on.pc.comLibraries.Calls()[0].path, kSystem + L"KiccPos.ocx");
    EXPECT_EQ(on.pc.comLibraries.Calls()[0].entry, ComServerEntry::Register);
    for (const auto& folder : {kSystem, kSetup}) {
        EXPECT_FALSE(on.pc.files.Attributes(folder + L"AxInterop.KiccPos.dll"));
        EXPECT_FALSE(on.pc.files.Attributes(folder + L"Interop.KiccPos.dll"));
        EXPECT_TRUE(on.pc.files.FileExists(folder + L"KiccComm.dll"));
    }
    EXPECT_TRUE(on.pc.files.DirectoryExists(L"C:\\Windows")) << "the junction went, not its target";
    // The system folder's driver folder is removed after its setup runs, while the work folder
    // keeps its own copy.
    EXPECT_FALSE(on.pc.files.DirectoryExists(kSystem + L"VANDriver"));
    EXPECT_TRUE(on.pc.files.FileExists(kWork + L"VANDriver\\KiccDrv.exe"));
    // The list opens with the network code as its section and names each system-folder entry in
    // package order, with the driver folder as a single line; the installation folder's copies are
    // not listed.
    EXPECT_EQ(on.VanList(), L"[KICC]\r\n" + kSystem + L"KiccPos.ocx\r\n" + kSystem +
                                L"KiccComm.dll\r\n" + kSystem + L"Kicc.reg\r\n" + kSystem +
                                L"VANDriver\r\n");
    // After success the box stays ticked, the three choice controls are disabled, and the progress
    // caption names the module.
    EXPECT_TRUE(on[VANModuleCheckBox].checked);
    for (const auto id : {VANModuleCheckBox, VANModuleComboBox, VANSecurityModuleComboBox}) {
        EXPECT_FALSE(on[id].enabled);
    }
    EXPECT_EQ(on[ProgressLabel].caption, kKicc + L" 설치 중...");
    on.ExpectDialogsDone();
}

// An unticked box, a disabled box even when ticked, and no network chosen each return true with no
// request, no start and no change to the combo box.
TEST(VanModule, WithoutASelectionNothingHappens) {
    const struct {
        const char* what;
        std::function<void(model::WindowModel&)> arrange;
    } cases[] = {
        {"box cleared", [](model::WindowModel& w) { w.SetChecked(VANModuleCheckBox, false); }},
        {"box present",
         [](model::WindowModel& w) {
             w.SetEnabled(VANModuleCheckBox, false);
             w.SetChecked(VANModuleCheckBox, true);
         }},
        {"no network chosen", [](model::WindowModel& w) { w.SetItemIndex(VANModuleComboBox, -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VanPc on;
        c.arrange(on.window());
        const bool enabledBefore = on[VANModuleComboBox].enabled;
        EXPECT_TRUE(on.Run());
        EXPECT_THAT(on.pc.http.Urls(L"HEAD"), IsEmpty());
        EXPECT_THAT(on.pc.http.Urls(L"GET"), IsEmpty());
        EXPECT_THAT(on.pc.processes.Starts(), IsEmpty());
        EXPECT_EQ(on[VANModuleComboBox].enabled, enabledBefore);
        on.ExpectDialogsDone();
    }
}

// The network code is the item text before the first space-and-parenthesis, and is empty when that
// separator is missing, which leaves only the suffix as the package name. Any nonzero security
// index adds _s. The caption appends the same text VanPc gives the module label.
TEST(VanModule, ThePackageAndCaptionFollowTheChoices) {
    const struct {
        std::wstring item;
        int security;
        std::wstring code;
        std::wstring package;
    } cases[] = {
        {L"KICC (한국정보통신)", 0, L"KICC", L"KICC.7z"},
        {L"KICC (한국정보통신)", 1, L"KICC", L"KICC_s.7z"},
        {L"Smartro (스마트로)", 3, L"Smartro", L"Smartro_s.7z"},
        {L"KICC", 0, L"", L".7z"},
        {L"KICC(한국정보통신)", 2, L"", L"_s.7z"},
        {L"A (B) (C)", 0, L"A", L"A.7z"},
    };
    for (const auto& c : cases) {
        VanPc on;
        on.window().SetItems(VANModuleComboBox, {c.item});
        on.window().SetItemIndex(VANModuleComboBox, 0);
        on.window().SetItemIndex(VANSecurityModuleComboBox, c.security);
        const auto van = deployment::ReadVanChoice(on.window());
        EXPECT_EQ(van.networkCode, c.code);
        EXPECT_EQ(van.package, c.package);
        EXPECT_EQ(van.caption, c.item + L" VAN 모듈");
    }
}

// The chosen security module's installer, unpacked from its checked download into a folder of
// its own and run from there; the earlier module's removal programs run whatever the choice.
TEST(VanModule, EachSecurityModuleRunsItsInstallerWithItsParameters) {
    // Index 1 has its own installer with no parameters; indices 2 and 3 share one installer and
    // differ only in the usenewps2 parameter.
    const struct {
        int index;
        std::wstring installer;
        std::wstring parameters;
    } cases[] = {
        {1, L"SCSKFPInst.exe", L""},
        {2, L"Pos_Installer.exe", L"usenewps2"},
        {3, L"Pos_Installer.exe", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        VanPc on;
        on.window().SetItemIndex(VANSecurityModuleComboBox, c.index);
        on.pc.files.AddFile(kSecurityRemover);
        EXPECT_TRUE(on.Run());
        EXPECT_THAT(on.pc.http.Urls(L"GET"),
                    ::testing::IsSupersetOf({kCommon + L"KICC_s.7z", kCommon + c.installer}));
        const auto started = on.Started();
        // The last three starts are fixed in order: the earlier module's remover, the unpacking
        // into VANSecurity, then the installer itself, hidden and waited for.
        ASSERT_GE(started.size(), 3u);
        EXPECT_EQ(started[started.size() - 3], kSecurityRemover + L" -u");
        EXPECT_EQ(started[started.size() - 2],
                  kUnpacker + L" " + Unpacking(kSource + L"VANSecurity", c.installer));
        EXPECT_EQ(started.back(), kSource + L"VANSecurity\\" + c.installer + L" " + c.parameters);
        EXPECT_FALSE(on.pc.processes.Starts().back().shown);
        EXPECT_TRUE(on.pc.processes.Starts().back().waited);
        EXPECT_EQ(on.pc.files.ReadBytes(kSource + c.installer),
                  on.pc.http.At(kCommon + c.installer).body)
            << "the checked download stays as it was";
        // With a security module chosen, the list's section carries the _s code.
        EXPECT_TRUE(on.VanList().starts_with(L"[KICC_s]\r\n"));
        EXPECT_FALSE(on[VANSecurityModuleComboBox].enabled);
        on.ExpectDialogsDone();
    }
}

// With no module chosen, only removal runs: both removal programs in order, and no URL for any
// security installer is fetched.
TEST(VanModule, WithoutASecurityModuleNoInstallerIsFetchedButTheOldOneIsRemoved) {
    VanPc on;
    on.pc.files.AddFile(kSecurityRemover);
    on.pc.files.AddFile(kSystem + L"POSManager.exe");
    EXPECT_TRUE(on.Run());
    for (const auto& url : on.pc.http.Urls(L"GET")) {
        EXPECT_EQ(url.find(L"SCSKFPInst"), std::wstring::npos);
        EXPECT_EQ(url.find(L"Pos_Installer"), std::wstring::npos);
    }
    const auto started = on.Started();
    ASSERT_GE(started.size(), 2u);
    EXPECT_EQ(started[started.size() - 2], kSecurityRemover + L" -u");
    EXPECT_EQ(started.back(), kSystem + L"POSManager.exe -u");
    on.ExpectDialogsDone();
}

// A package with no entries leaves the earlier list in place instead of writing an empty one. A
// package with one control rewrites the list with just that control.
TEST(VanModule, APackageWithoutDriversOrEntries) {
    const struct {
        const char* what;
        Entries entries;
        std::wstring vanList;
    } cases[] = {
        {"no driver folder: no driver runs",
         {{L"KiccPos.ocx", "MZ"}},
         L"[KICC]\r\n" + kSystem + L"KiccPos.ocx\r\n"},
        {"nothing in it: the older list stays", {}, L"[NICE]\r\nC:\\old.dll\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VanPc on;
        on.Package(L"KICC.7z", c.entries);
        on.pc.files.AddFile(
            kSetup + L"VANList.ini",
            {.contents = on.pc.system.ToSystemCodePage(L"[NICE]\r\nC:\\old.dll\r\n")});
        // Left by someone else: not the package's, so never run.
        on.pc.files.AddFile(kSystem + L"VANDriver\\Other.exe", {.contents = "MZ other"});
        EXPECT_TRUE(on.Run());
        EXPECT_EQ(on.VanList(), c.vanList);
        for (const auto& start : on.pc.processes.Starts()) {
            EXPECT_EQ(start.file.find(L"VANDriver\\"), std::wstring::npos);
        }
        // The system folder's driver folder is removed even when the package brought no driver,
        // and the foreign program inside goes with it.
        EXPECT_FALSE(on.pc.files.DirectoryExists(kSystem + L"VANDriver"));
        on.ExpectDialogsDone();
    }
}

// Whatever was in the work folder before is not the package: it is neither listed nor run.
TEST(VanModule, OnlyWhatThePackageHeldIsListedImportedOrRun) {
    // Planted files in the work folder and in the system folder must not be listed or run.
    VanPc on;
    on.pc.files.AddFile(kWork + L"Planted.reg", {.contents = "REGEDIT4 planted"});
    on.pc.files.AddFile(kWork + L"VANDriver\\Planted.exe", {.contents = "MZ planted"});
    on.pc.files.AddFile(kSystem + L"Planted.reg", {.contents = "REGEDIT4 planted"});
    on.pc.files.AddFile(kSystem + L"VANDriver\\Planted.exe", {.contents = "MZ planted"});
    // A driver in the system folder that differs from the package's copy is not run either.
    on.archives[L"KICC.7z"].push_back({L"VANDriver\\Second.exe", "MZ second"});
    on.pc.files.AddFile(kSystem + L"VANDriver\\Second.exe",
                        {.contents = "MZ held", .heldOpen = true});
    EXPECT_TRUE(on.Run());
    for (const auto& started : on.Started()) {
        EXPECT_EQ(started.find(L"Planted"), std::wstring::npos)
            << std::string(started.begin(), started.end());
        EXPECT_EQ(started.find(L"Second.exe"), std::wstring::npos);
    }
    EXPECT_EQ(on.VanList().find(L"Planted"), std::wstring::npos);
    on.ExpectDialogsDone();
}

// Each bad entry, whether a name ExtraNames lists in the work folder or a junction the first
// unpacking creates, stops the step. Only that first unpacking runs, nothing reaches the system
// folder, no list is written, and the box is cleared with the download-failure message.
TEST(VanModule, AnEntryThatIsNotABareNameInTheWorkFolderStopsTheStepBeforeTheSystemFolder) {
    const std::wstring refused =
        kKicc + L" 파일(KICC.7z)을 다운로드 하지 못해 설치를 진행할 수 없습니다.";
    const struct {
        const char* what;
        std::wstring name;
        bool junction;
    } cases[] = {
        {"a parent step", L"..\\evil.ocx", false},        {"a drive", L"C:evil.reg", false},
        {"a rooted path", L"\\Windows\\evil.reg", false}, {"a separator", L"sub/evil.ocx", false},
        {"a control character", L"evil\t.reg", false},    {"a junction", L"Link", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VanPc on;
        if (c.junction) {
            on.pc.processes.SetProgram(kUnpacker, {.effect = [&on] {
                                           on.Unpack();
                                           on.pc.files.AddJunction(kWork + L"Link", kSystem);
                                       }});
        } else {
            // The name is only listed, never created, so the check must reject the name itself.
            on.files.Add(kWork, c.name);
        }
        // The technician's log names the entry that stopped the step.
        model::SetupLog log(&on.pc.supportLog, on.pc.system);
        // Attaching the log to the form context makes the step write its refusal into the support
        // log.
        ASSERT_TRUE(log.Start());
        on.form.Context().log = &log;
        on.pc.dialogs.ExpectError(refused);
        EXPECT_FALSE(on.Run());
        // Only the part before the tab, following an opening quote, must appear in the log line.
        const std::wstring named = c.name.substr(0, c.name.find(L'\t'));
        EXPECT_THAT(on.pc.supportLog.Lines(),
                    ::testing::Contains(::testing::HasSubstr(L"\"" + named)));
        EXPECT_THAT(on.Started(),
                    ElementsAre(kUnpacker + L" " + Unpacking(kSource + L"VANDriver", L"KICC.7z")));
        EXPECT_FALSE(on.pc.files.FileExists(kSystem + L"KiccPos.ocx"));
        EXPECT_THAT(on.pc.comLibraries.Calls(), IsEmpty());
        EXPECT_EQ(on.VanList(), L"<none>");
        EXPECT_FALSE(on[VANModuleCheckBox].checked);
        on.ExpectDialogsDone();
    }
}

// Every road that fails: its one message, false, the box cleared and the lists kept.
TEST(VanModule, EachFailureHasItsMessageAndClearsTheBox) {
    // vanNotFetched covers every failure to get a checked package or the unpacker, while
    // vanNotInstalled ends in a carriage return followed by the platform's error text.
    const std::wstring vanNotFetched =
        kKicc + L" 파일(KICC.7z)을 다운로드 하지 못해 설치를 진행할 수 없습니다.";
    const std::wstring vanNotInstalled = kKicc + L"을(를) 설치하지 못했습니다.\r";
    const std::wstring softforum = L"소프트포럼 보안모듈";
    const struct {
        const char* what;
        int security;
        std::function<void(VanPc&)> arrange;
        std::wstring message;
        bool anythingUnpacked;
    } cases[] = {
        {"package missing on the server", 0,
         [](VanPc& on) { on.pc.http.Remove(kCommon + L"KICC.7z"); }, vanNotFetched, false},
        {"unpacker missing from the index", 0,
         [](VanPc& on) { on.common.RemoveIndexLine(L"7za.exe"); }, vanNotFetched, false},
        {"package tampered with", 0,
         [](VanPc& on) { on.pc.http.Put(kCommon + L"KICC.7z", "7z|evil", sim::kDefaultClock); },
         vanNotFetched, false},
        {"unpacker cannot start", 0,
         [](VanPc& on) {
             // The unpacker fails at its very first start, so nothing is unpacked.
             on.pc.processes.SetProgram(kUnpacker, {.startError = err::AccessDenied});
         },
         vanNotInstalled + L"액세스가 거부되었습니다.", false},
        {"unpacker cannot start for the system folder", 0,
         [](VanPc& on) {
             // The first start unpacks and then makes the unpacker fail, so the work folder fills
             // but the system-folder unpacking cannot start.
             on.pc.processes.SetProgram(kUnpacker, {.effect = [&on] {
                                            on.Unpack();
                                            on.pc.processes.SetProgram(
                                                kUnpacker, {.startError = err::AccessDenied});
                                        }});
         },
         vanNotInstalled + L"액세스가 거부되었습니다.", false},
        {"unpacker cannot start for the installation folder", 0,
         [](VanPc& on) {
             // The failure is swapped in only during the second start, after it has unpacked. The
             // third start fails, so the system folder already holds the control and
             // anythingUnpacked is true.
             on.pc.processes.SetProgram(kUnpacker, {.effect = [&on] {
                                            on.Unpack();
                                            if (on.pc.processes.Starts().size() < 2) return;
                                            on.pc.processes.SetProgram(
                                                kUnpacker, {.startError = err::AccessDenied});
                                        }});
         },
         vanNotInstalled + L"액세스가 거부되었습니다.", true},
        {"an earlier work folder cannot be cleared", 0,
         [](VanPc& on) { on.pc.files.AddFile(kWork + L"Busy.dll", {.heldOpen = true}); },
         vanNotInstalled + L"파일이 이미 있으므로 만들 수 없습니다.", false},
        {"security installer missing on the server", 1,
         [](VanPc& on) { on.pc.http.Remove(kCommon + L"SCSKFPInst.exe"); },
         softforum + L" 파일(SCSKFPInst.exe)을 다운로드 하지 못해 설치를 진행할 수 없습니다.",
         true},
        {"security installer tampered with", 1,
         [](VanPc& on) {
             on.pc.http.Put(kCommon + L"SCSKFPInst.exe", "7z|evil", sim::kDefaultClock);
         },
         softforum + L" 파일(SCSKFPInst.exe)을 다운로드 하지 못해 설치를 진행할 수 없습니다.",
         true},
        {"security installer cannot be unpacked", 1,
         [](VanPc& on) {
             // A held file in VANSecurity blocks preparing the installer's folder, after the
             // network package is already in place.
             on.pc.files.AddFile(kSource + L"VANSecurity\\Busy.dll", {.heldOpen = true});
         },
         softforum + L"(SCSKFPInst.exe) 파일을 복사하지 못했습니다.\r파일이 이미 있으므로 만들 수 "
                     L"없습니다.",
         true},
        {"security installer holds no program of its name", 1,
         [](VanPc& on) {
             // The installer archive unpacks, but it holds no program with the installer's name.
             on.Package(L"SCSKFPInst.exe", {{L"Other.exe", "MZ"}});
         },
         softforum + L"을(를) 설치하지 못했습니다.\r지정된 파일을 찾을 수 없습니다.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VanPc on;
        on.window().SetItemIndex(VANSecurityModuleComboBox, c.security);
        c.arrange(on);
        on.pc.dialogs.ExpectError(c.message);
        EXPECT_FALSE(on.Run());
        // Whatever failed, the box is cleared but both combo box selections are kept.
        EXPECT_FALSE(on[VANModuleCheckBox].checked);
        EXPECT_EQ(on[VANModuleComboBox].itemIndex, kKiccIndex);
        EXPECT_EQ(on[VANSecurityModuleComboBox].itemIndex, c.security);
        EXPECT_EQ(on.pc.files.FileExists(kSystem + L"KiccPos.ocx"), c.anythingUnpacked);
        if (!c.anythingUnpacked) {
            EXPECT_THAT(on.pc.comLibraries.Calls(), IsEmpty());
        }
        // Comparing the message picks out the three fetch failures, in which nothing may start.
        if (c.message == vanNotFetched) {
            EXPECT_THAT(on.Started(), IsEmpty()) << "nothing of an unchecked package runs";
        }
        // In no failure is anything started from VANSecurity.
        for (const auto& start : on.pc.processes.Starts()) {
            EXPECT_FALSE(start.started && start.file.starts_with(kSource + L"VANSecurity\\"));
        }
        on.ExpectDialogsDone();
    }
}

// A control that fails to register ends the chain with its error; the list is written all the
// same, so that the removal finds every file placed, and the box stays ticked.
TEST(VanModule, AFailedRegistrationPassesToTheDriverWithTheListWritten) {
    VanPc on;
    // The control's registration returns a failing result; Run throws PlatformError rather than
    // returning false.
    on.pc.comLibraries.SetServer(kSystem + L"KiccPos.ocx", {.result = -2147467259});
    EXPECT_THROW(on.Run(), platform::PlatformError);
    EXPECT_TRUE(on.VanList().starts_with(L"[KICC]\r\n" + kSystem + L"KiccPos.ocx\r\n"));
    EXPECT_NE(on.VanList().find(kSystem + L"Kicc.reg"), std::wstring::npos);
    EXPECT_TRUE(on[VANModuleCheckBox].checked);
    on.ExpectDialogsDone();
}

// A non-ASCII entry name is written to the list in the system code page of the preset, not in
// UTF-16; the expected bytes are that encoding of the path.
TEST(VanModule, TheListIsWrittenInTheSystemCodePage) {
    VanPc on;
    on.Package(L"KICC.7z", {{L"카드리더.dll", "MZ"}});
    EXPECT_TRUE(on.Run());
    const auto bytes = on.pc.files.ReadBytes(kSetup + L"VANList.ini");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "[KICC]\r\nC:\\Windows\\system32\\\xC4\xAB\xB5\xE5\xB8\xAE\xB4\xF5.dll\r\n");
    on.ExpectDialogsDone();
}

}  // namespace
}  // namespace dovani::testing

// The Windows version detection and the start-up checks that may end the program before the
// window is shown.
#include <gtest/gtest.h>

#include <cwchar>

#include "model/Text.h"
#include "tests/host/support/RecordingWindowObserver.h"
#include "tests/host/support/SimTestSupport.h"

namespace dovani::test {
namespace {

using sim::SimPc;
using sim::WindowsPreset;

// Exact texts the dialog script expects; any difference in wording fails the dialog check.
const std::wstring kXpRequired =
    L"이 프로그램은 'Microsoft Windows XP Service Pack 2' 이상에서 실행됩니다.";
const std::wstring kKoreanOnly =
    L"This setup program can only be run in Microsoft Windows KOREAN Version.";
const std::wstring k64BitNotice =
    L"DovaniPOS Shop Setup 프로그램은 Microsoft Windows 64bit 환경에 설치는 되지만 정상적인 실행을 "
    L"보장하지는 않습니다.";

// Which message box a preset should raise; None queues no dialog at all.
enum class Box { None, XpRequired, KoreanOnly, Notice64Bit };

// Expected detection results for one preset. The ends field says whether FormCreate terminates the
// program.
struct PresetCase {
    const char* name;
    WindowsPreset preset;
    int major, minor;
    bool server, is64Bit, embedded;
    Box box;
    bool ends;
};

// Only XpSp1 and NonKorean end the program. Win7x64 shows an information box and continues.
// Win7UnderXpCompat is still expected to report 6.1.
const PresetCase kPresets[] = {
    {"XpSp1", WindowsPreset::XpSp1, 5, 1, false, false, false, Box::XpRequired, true},
    {"XpSp2", WindowsPreset::XpSp2, 5, 1, false, false, false, Box::None, false},
    {"Server2003", WindowsPreset::Server2003, 5, 2, true, false, false, Box::None, false},
    {"Vista", WindowsPreset::Vista, 6, 0, false, false, false, Box::None, false},
    {"Win7x86", WindowsPreset::Win7x86, 6, 1, false, false, false, Box::None, false},
    {"Win7x64", WindowsPreset::Win7x64, 6, 1, false, true, false, Box::Notice64Bit, false},
    {"Win7UnderXpCompat", WindowsPreset::Win7UnderXpCompat, 6, 1, false, false, false, Box::None,
     false},
    {"Embedded", WindowsPreset::Embedded, 5, 1, false, false, true, Box::None, false},
    {"NonKorean", WindowsPreset::NonKorean, 6, 1, false, false, false, Box::KoreanOnly, true},
};

// Queues the expected dialog before FormCreate runs. With None nothing is queued, so any dialog
// shown makes ExpectScriptDone fail.
void ExpectBox(sim::SimDialogs& dialogs, Box box) {
    switch (box) {
        case Box::None:
            break;
        case Box::XpRequired:
            dialogs.ExpectError(kXpRequired);
            break;
        case Box::KoreanOnly:
            dialogs.ExpectError(kKoreanOnly);
            break;
        case Box::Notice64Bit:
            dialogs.ExpectInformation(k64BitNotice);
            break;
    }
}

TEST(StartupChecks, EveryWindowsEditionIsDetectedAndCheckedAsExpected) {
    for (const auto& c : kPresets) {
        SCOPED_TRACE(c.name);
        // A fresh SimPc and Installer per preset keep each edition's settings separate.
        SimPc pc(c.preset);
        Installer installer(pc);
        ExpectBox(pc.dialogs, c.box);

        installer.form.FormCreate();

        const auto& state = installer.form.State();
        EXPECT_EQ(state.WindowsMajorVersion, c.major);
        EXPECT_EQ(state.WindowsMinorVersion, c.minor);
        EXPECT_EQ(state.WindowsServer, c.server);
        EXPECT_EQ(state.Windows64bit, c.is64Bit);
        EXPECT_EQ(state.WindowsEmbedded, c.embedded);
        EXPECT_EQ(installer.form.Terminated(), c.ends);
        EXPECT_FALSE(state.UninstallMode);
        ExpectScriptDone(pc.dialogs);
    }
}

// Uses Win7x64, so the 64-bit information box must be queued first. It is also the preset where
// Program Files is expected to be the x86 folder.
TEST(StartupChecks, SystemFoldersEndInABackslash) {
    SimPc pc(WindowsPreset::Win7x64);
    Installer installer(pc);
    pc.dialogs.ExpectInformation(k64BitNotice);
    installer.form.FormCreate();
    const auto& state = installer.form.State();
    EXPECT_EQ(state.WindowsFolder, L"C:\\Windows\\");
    EXPECT_EQ(state.SystemFolder, L"C:\\Windows\\system32\\");
    EXPECT_EQ(state.ProgramFilesFolder, L"C:\\Program Files (x86)\\");
    EXPECT_EQ(installer.form.Window()[model::VersionLabel].caption, L"2026.12.16.1");
    ExpectScriptDone(pc.dialogs);
}

TEST(StartupChecks, AnUnsupportedVersionShowsOnlyTheWindowsXpMessage) {
    SimPc pc(WindowsPreset::XpSp1);
    // The language setting is changed as well, yet only the XP error is queued. The version check
    // must therefore end the program before the language check could show its own message.
    pc.system.Settings().langId = 0x0409;
    Installer installer(pc);
    pc.dialogs.ExpectError(kXpRequired);
    installer.form.FormCreate();
    EXPECT_TRUE(installer.form.Terminated());
    ExpectScriptDone(pc.dialogs);
}

// Changes to a preset's version sources and what GetWindowsVersion makes of them.
struct VersionCase {
    const char* name;
    WindowsPreset preset;
    void (*change)(SimPc&);
    int major, minor, servicePack;
    bool is64Bit;
};

const VersionCase kVersionCases[] = {
    {"kernel32.dll missing keeps the query's numbers", WindowsPreset::Win7UnderXpCompat,
     [](SimPc& pc) { pc.files.DeleteFile(L"C:\\Windows\\system32\\kernel32.dll"); }, 5, 1, 2,
     false},
    {"kernel32.dll without a version resource keeps the query's numbers",
     WindowsPreset::Win7UnderXpCompat,
     [](SimPc& pc) { pc.files.SetVersion(L"C:\\Windows\\system32\\kernel32.dll", std::nullopt); },
     5, 1, 2, false},
    {"the extended query fails: the plain numbers", WindowsPreset::Win7x86,
     [](SimPc& pc) {
         // Without the extended version record, the plain numbers are used and the service pack
         // drops to 0.
         pc.system.Settings().versionRecord.reset();
         pc.system.Settings().plainVersion = {5, 1};
     },
     5, 1, 0, false},
    {"not Windows NT: the plain numbers", WindowsPreset::Win7x86,
     [](SimPc& pc) {
         // Setting platformId to 1 makes the version non-NT, so the plain 4.10 is reported instead
         // of the record's numbers.
         pc.system.Settings().versionRecord->platformId = 1;
         pc.system.Settings().plainVersion = {4, 10};
     },
     4, 10, 0, false},
    {"no GetNativeSystemInfo: not 64-bit", WindowsPreset::Win7x64,
     [](SimPc& pc) { pc.system.Settings().nativeArchitecture.reset(); }, 6, 1, 1, false},
    {"Itanium is 64-bit", WindowsPreset::Win7x86,
     [](SimPc& pc) { pc.system.Settings().nativeArchitecture = 6; }, 6, 1, 1, true},
    {"kernel32.dll decides over the query", WindowsPreset::XpSp2,
     [](SimPc& pc) {
         // On XpSp2, kernel32.dll 6.2.9200 yields 6.2, but the service pack stays 2 from the
         // query. The file therefore overrides only major and minor.
         pc.files.SetVersion(L"C:\\WINDOWS\\system32\\kernel32.dll",
                             platform::FileVersion{6, 2, 9200, 0});
     },
     6, 2, 2, false},
};

TEST(GetWindowsVersion, FollowsTheVersionSourcesInOrder) {
    for (const auto& c : kVersionCases) {
        SCOPED_TRACE(c.name);
        SimPc pc(c.preset);
        c.change(pc);
        Installer installer(pc);
        // FormCreate is not called here, so SystemFolder is set by hand; the kernel32.dll cases
        // change the file in the system directory.
        installer.form.State().SystemFolder =
            model::IncludeBackslash(pc.system.Settings().systemDirectory);

        const auto version = installer.form.GetWindowsVersion();

        EXPECT_EQ(version.major, c.major);
        EXPECT_EQ(version.minor, c.minor);
        EXPECT_EQ(version.servicePack, c.servicePack);
        EXPECT_EQ(version.is64Bit, c.is64Bit);
    }
}

TEST(GetWindowsVersion, ServerFlagFollowsTheProductTypeFromVista) {
    SimPc pc(WindowsPreset::Win7x86);
    // A product type of 3 is expected to set the server flag on this 6.1 preset.
    pc.system.Settings().versionRecord->productType = 3;
    Installer installer(pc);
    installer.form.State().SystemFolder = L"C:\\Windows\\system32\\";
    EXPECT_TRUE(installer.form.GetWindowsVersion().server);
}

TEST(GetWindowsVersion, EmbeddedLooksAtTheEmbeddedSuiteBitOnly) {
    SimPc pc(WindowsPreset::Win7x86);
    // Two suite bits are set, yet embedded stays false, so neither of them is the bit
    // GetWindowsVersion treats as embedded.
    pc.system.Settings().versionRecord->suiteMask = 0x0100 | 0x0010;
    Installer installer(pc);
    installer.form.State().SystemFolder = L"C:\\Windows\\system32\\";
    EXPECT_FALSE(installer.form.GetWindowsVersion().embedded);
}

// --- uninstall mode ---------------------------------------------------------------------------

const std::wstring kUninstallQuestion = L"도바니 전문점 프로그램을 제거하시겠습니까?";

TEST(UninstallMode, AsksOnlyTheConfirmationAndEndsWithoutShowingTheWindow) {
    // The first argument is matched without regard to case. The second argument becomes
    // UninstallFolder.
    for (const wchar_t* argument : {L"/uninstall", L"/UNINSTALL", L"/UnInstall"}) {
        SCOPED_TRACE(std::string(argument, argument + std::wcslen(argument)));
        // If the 64-bit notice appeared, it would be an unexpected dialog, so the uninstall path
        // must end before that check.
        SimPc pc(WindowsPreset::Win7x64);  // the 64-bit notice would come next
        pc.system.Settings().arguments = {argument, L"D:\\DovaniPOS\\DovoRAR\\", L"Shop"};
        Installer installer(pc);
        RecordingWindowObserver view(installer.form.Window());
        // Answering the confirmation with false ends the program. RecordingWindowObserver confirms
        // the window was never shown.
        pc.dialogs.ExpectConfirmation(kUninstallQuestion, false);

        installer.form.FormCreate();

        const auto& state = installer.form.State();
        EXPECT_TRUE(installer.form.Terminated());
        EXPECT_TRUE(state.UninstallMode);
        EXPECT_EQ(state.UninstallFolder, L"D:\\DovaniPOS\\DovoRAR\\");
        EXPECT_EQ(view.Shows(), 0);
        EXPECT_FALSE(installer.form.Window().Form().shown);
        ExpectScriptDone(pc.dialogs);
    }
}

TEST(UninstallMode, AnOtherFirstArgumentIsANormalRun) {
    SimPc pc(WindowsPreset::Win7x86);
    // "/uninstal" is one letter short, so this is a normal Win7x86 run: no dialog, no termination.
    pc.system.Settings().arguments = {L"/uninstal", L"D:\\DovaniPOS\\DovoRAR\\"};
    Installer installer(pc);
    installer.form.FormCreate();
    EXPECT_FALSE(installer.form.Terminated());
    EXPECT_FALSE(installer.form.State().UninstallMode);
    ExpectScriptDone(pc.dialogs);
}

}  // namespace
}  // namespace dovani::test

/*
 * Drives the fonts prerequisite on a simulated Korean Windows 7. It acts only when a program is
 * ticked or already present: it scans the machine's font list for two font files, fetches the
 * missing font collection from a signed folder on the update server, copies it into the fonts
 * folder, lists it, adds it to the system with one broadcast, and switches font smoothing on under
 * both desktop keys. The fixture wires the simulated PC's ports, an update server trusting the
 * test key and the setup form together, and publishes the collection before each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SetupMain.h"
#include "model/ControlIds.h"
#include "platform/PlatformError.h"
#include "platform/sim/SimPc.h"
#include "prerequisites/Fonts.h"
#include "tests/host/DownloadTestServer.h"

namespace dovani {
namespace {

using platform::RootKey;

const std::wstring kSource = L"C:\\Users\\Owner\\AppData\\Local\\Temp\\7ZipSfx.000\\";
const std::wstring kServer = L"http://update.test:8080";
const std::wstring kCommon = kServer + L"/FTP/Update/Common/Setup/";
const std::wstring kFontList = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring kHumanName = L"휴먼모음T & 휴먼엑스포 (TrueType)";
const std::wstring kUserDesktop = L"Control Panel\\Desktop";
const std::wstring kDefaultDesktop = L".DEFAULT\\Control Panel\\Desktop";
const std::string kFontBytes = "ttcf: the Korean font collection";

// The key is loaded once and shared, so every fixture's server trusts the same public key the
// signed folder signs with.
const testing::TestKey& PublisherKey() {
    static const testing::TestKey key("test-private.pem");
    return key;
}

// A Korean Windows 7 with the back-office program selected, a fonts folder, a font list holding
// a few Western fonts, both desktop keys, and the font collection on the update server.
class FontsTest : public ::testing::Test {
  protected:
    FontsTest() {
        pc.files.AddFolder(kSource);
        pc.files.AddFolder(L"C:\\Windows\\Fonts");
        form.State().SourceFolder = kSource;
        form.State().WindowsFolder = L"C:\\Windows\\";
        form.Window().SetChecked(model::ProgramBackCheckBox, true);
        ListFont(L"Arial (TrueType)", L"arial.ttf");
        ListFont(L"Tahoma (TrueType)", L"tahoma.ttf");
        pc.registry.CreateKey(RootKey::CurrentUser, kUserDesktop);
        pc.registry.CreateKey(RootKey::Users, kDefaultDesktop);
        // Each test that fetches gets exactly kFontBytes.
        common.Publish(L"hmfmmuex.ttc", kFontBytes, sim::kDefaultClock);
    }

    void ListFont(const std::wstring& name, const std::wstring& file) {
        pc.registry.WriteString(RootKey::LocalMachine, kFontList, name, file);
    }
    bool Run() { return prerequisites::InstallFonts(form.Context(), server); }

    // FontSmoothing and FontSmoothingType under a desktop key, "-" for a missing value.
    std::wstring Smoothing(RootKey root, const std::wstring& key) {
        const auto text = pc.registry.ReadString(root, key, L"FontSmoothing");
        const auto type = pc.registry.ReadDword(root, key, L"FontSmoothingType");
        return text.value_or(L"-") + L"/" + (type ? std::to_wstring(*type) : L"-");
    }
    // Both desktops must match: the current user's and the default profile's are set together, and
    // "2/2" means the text value "2" and the DWORD 2.
    void ExpectSmoothing(const std::wstring& expected) {
        EXPECT_EQ(Smoothing(RootKey::CurrentUser, kUserDesktop), expected);
        EXPECT_EQ(Smoothing(RootKey::Users, kDefaultDesktop), expected);
    }
    void ExpectFontInstalled(bool installed) {
        EXPECT_EQ(pc.files.FileExists(L"C:\\Windows\\Fonts\\hmfmmuex.ttc"), installed);
        // The list entry is written under the fixed display name, with just the file name as its
        // data.
        EXPECT_EQ(pc.registry.ReadString(RootKey::LocalMachine, kFontList, kHumanName),
                  installed ? std::optional<std::wstring>(L"hmfmmuex.ttc") : std::nullopt);
        EXPECT_EQ(pc.fonts.added, installed ? std::vector<std::wstring>{L"hmfmmuex.ttc"}
                                            : std::vector<std::wstring>{});
        // One broadcast in a run that adds the font, none otherwise.
        EXPECT_EQ(pc.fonts.broadcasts, installed ? 1 : 0);
    }

    // Members are built in declaration order: os needs pc, form needs os and server, and common
    // publishes through pc's HTTP, so moving a member above one it uses would read an unbuilt
    // object.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    platform::Platform os = pc.Ports();
    toolkit::UpdateServer server{kServer, {PublisherKey().PublicDer()}};
    core::TSetupMainForm form{os, server};
    testing::SignedFolder common{pc.http, kCommon, PublisherKey()};
};

TEST_F(FontsTest, WithoutAProgramNothingIsDone) {
    form.Window().SetChecked(model::ProgramBackCheckBox, false);
    EXPECT_TRUE(Run());
    ExpectFontInstalled(false);
    ExpectSmoothing(L"-/-");
    // No request reaches the server when no program is chosen.
    EXPECT_TRUE(pc.http.Requests().empty());
}

TEST_F(FontsTest, APresentProgramCountsAsTicked) {
    form.Window().SetChecked(model::ProgramBackCheckBox, false);
    form.Window().SetChecked(model::ProgramPosCheckBox, true);
    // A box that is checked but disabled counts as a present program, which the step treats like a
    // tick.
    form.Window().SetEnabled(model::ProgramPosCheckBox, false);
    EXPECT_TRUE(Run());
    ExpectFontInstalled(true);
}

TEST_F(FontsTest, AMissingCollectionIsFetchedCopiedListedAndAdded) {
    // The other font is already listed, so only the collection is fetched and installed.
    ListFont(L"맑은 고딕 (TrueType)", L"malgun.ttf");
    EXPECT_TRUE(Run());
    ExpectFontInstalled(true);
    EXPECT_EQ(pc.files.ReadBytes(L"C:\\Windows\\Fonts\\hmfmmuex.ttc"), kFontBytes);
    ExpectSmoothing(L"2/2");
}

TEST_F(FontsTest, BothFontsListedLeavesEverythingAsItIs) {
    // File names match whatever their letter case, and the entry's name plays no part.
    ListFont(L"맑은 고딕 (TrueType)", L"MALGUN.TTF");
    ListFont(L"Human", L"HmFmMuEx.TTC");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(pc.http.Requests().empty());
    EXPECT_TRUE(pc.fonts.added.empty());
    ExpectSmoothing(L"-/-");
}

// The scan ends as soon as both fonts are noted: an entry after them is not even read.
TEST_F(FontsTest, TheScanStopsOnceBothFontsAreListed) {
    ListFont(L"Human", L"hmfmmuex.ttc");
    ListFont(L"맑은 고딕 (TrueType)", L"malgun.ttf");
    // A DWORD entry makes the step throw when it is read, as the last test shows; here both fonts
    // are listed first, so the early stop leaves it unread.
    pc.registry.WriteDword(RootKey::LocalMachine, kFontList, L"Broken", 7);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(pc.http.Requests().empty());
    ExpectSmoothing(L"-/-");
}

TEST_F(FontsTest, TheCollectionAloneIsNotFetchedButSmoothingIsSwitchedOn) {
    // Smoothing is set whenever the scan does not find both fonts, even when nothing is fetched,
    // as here and in the offline and missing-folder tests.
    ListFont(L"Human", L"hmfmmuex.ttc");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(pc.http.Requests().empty());
    EXPECT_TRUE(pc.fonts.added.empty());
    ExpectSmoothing(L"2/2");
}

TEST_F(FontsTest, AFullPathIsAnotherFontsEntry) {
    // An entry holding a full path does not match the bare file name, so the collection counts as
    // missing and is installed.
    ListFont(L"Human", L"C:\\WINDOWS\\Fonts\\hmfmmuex.ttc");
    EXPECT_TRUE(Run());
    ExpectFontInstalled(true);
}

TEST_F(FontsTest, WithoutTheFileTheFontIsLeftOutAndSmoothingStillSet) {
    // Offline, the download fails but the step still returns true.
    pc.http.SetOffline(true);
    EXPECT_TRUE(Run());
    ExpectFontInstalled(false);
    ExpectSmoothing(L"2/2");
}

TEST_F(FontsTest, AMissingFontsFolderLeavesTheFontOut) {
    // The reported fonts folder does not exist, and the collection is not placed anywhere else.
    pc.fonts.fontsFolder = L"C:\\Windows\\NoFonts";
    EXPECT_TRUE(Run());
    ExpectFontInstalled(false);
    ExpectSmoothing(L"2/2");
}

TEST_F(FontsTest, WithoutTheShellsFolderTheWindowsFontsFolderIsUsed) {
    // An empty answer falls back to the Windows folder's Fonts subfolder, the folder
    // ExpectFontInstalled checks.
    pc.fonts.fontsFolder.clear();
    EXPECT_TRUE(Run());
    ExpectFontInstalled(true);
}

TEST_F(FontsTest, KeysThatDoNotOpenAreNotCreated) {
    // Keys are only opened, never created: the file is still copied, but with no font list it is
    // not listed, and only the current user's desktop gets smoothing.
    pc.registry.DeleteKey(RootKey::LocalMachine, kFontList);
    pc.registry.DeleteKey(RootKey::Users, kDefaultDesktop);
    EXPECT_TRUE(Run());
    EXPECT_FALSE(pc.registry.KeyExists(RootKey::LocalMachine, kFontList));
    EXPECT_FALSE(pc.registry.KeyExists(RootKey::Users, kDefaultDesktop));
    EXPECT_TRUE(pc.files.FileExists(L"C:\\Windows\\Fonts\\hmfmmuex.ttc"));
    EXPECT_EQ(Smoothing(RootKey::CurrentUser, kUserDesktop), L"2/2");
}

TEST_F(FontsTest, AFontEntryThatIsNotTextEndsTheStepWithAnError) {
    // Here the DWORD entry is reached before both fonts are found, and the PlatformError escapes
    // the step instead of becoming false.
    pc.registry.WriteDword(RootKey::LocalMachine, kFontList, L"Broken", 7);
    EXPECT_THROW(Run(), platform::PlatformError);
}

}  // namespace
}  // namespace dovani

// The installer's check for a newer copy of itself, its version comparison and the update batch.
#include <gtest/gtest.h>

#include "core/SelfUpdate.h"
#include "core/SetupMain.h"
#include "model/ControlIds.h"
#include "model/Text.h"
#include "platform/sim/SimPc.h"
#include "tests/host/DownloadTestServer.h"
#include "tests/host/support/SimTestSupport.h"

namespace dovani::test {
namespace {

using platform::FileTime;

constexpr FileTime kHour = 36000000000ULL;
const std::wstring kInstaller = L"C:\\Temp\\DovaniShopSetup.exe";
const std::wstring kWork = L"C:\\Users\\Owner\\AppData\\Local\\Temp\\7ZipSfx.000\\";
const std::wstring kCopy = kWork + L"Update_DovaniShopSetup.exe";
const std::wstring kBatch = kWork + L"TEMP.BAT";
const std::wstring kServer = L"http://update.test:8080";
const std::wstring kProduct = kServer + L"/FTP/Update/Shop/Setup/";
const std::wstring kNewerError =
    L"DovaniPOS Shop Setup 프로그램이 업데이트되어 설치가 중단됩니다.\r도바니포스 홈페이지에서 "
    L"설치 프로그램을 새로 다운로드 받으십시오.";

const testing::TestKey& PublisherKey() {
    static const testing::TestKey key("test-private.pem");
    return key;
}

// The simulated file system, except that the self-update copy carries the version resource the
// test gives it: a download itself brings none.
class CopyVersion final : public platform::FileSystem {
  public:
    explicit CopyVersion(platform::FileSystem& files) : files_(files) {}
    std::optional<platform::FileVersion> version;

    std::optional<platform::FileVersion> VersionResource(const std::wstring& path) override {
        if (model::EqualsNoCase(path, kCopy) && files_.FileExists(path)) return version;
        return files_.VersionResource(path);
    }
    bool FileExists(const std::wstring& p) override { return files_.FileExists(p); }
    bool DirectoryExists(const std::wstring& p) override { return files_.DirectoryExists(p); }
    std::optional<std::uint32_t> Attributes(const std::wstring& p) override {
        return files_.Attributes(p);
    }
    bool SetAttributes(const std::wstring& p, std::uint32_t a) override {
        return files_.SetAttributes(p, a);
    }
    bool DeleteFile(const std::wstring& p) override { return files_.DeleteFile(p); }
    bool RemoveDirectory(const std::wstring& p) override { return files_.RemoveDirectory(p); }
    bool CopyFile(const std::wstring& s, const std::wstring& d, bool f) override {
        return files_.CopyFile(s, d, f);
    }
    bool MoveFile(const std::wstring& s, const std::wstring& d) override {
        return files_.MoveFile(s, d);
    }
    bool CreateDirectories(const std::wstring& p) override { return files_.CreateDirectories(p); }
    int ShellDelete(const std::wstring& p) override { return files_.ShellDelete(p); }
    std::vector<std::wstring> List(const std::wstring& p) override { return files_.List(p); }
    std::optional<std::string> ReadBytes(const std::wstring& p) override {
        return files_.ReadBytes(p);
    }
    bool WriteBytes(const std::wstring& p, const std::string& b) override {
        return files_.WriteBytes(p, b);
    }
    std::optional<FileTime> LastWriteTime(const std::wstring& p) override {
        return files_.LastWriteTime(p);
    }
    bool SetLastWriteTime(const std::wstring& p, FileTime t) override {
        return files_.SetLastWriteTime(p, t);
    }
    std::optional<std::uint64_t> FileSize(const std::wstring& p) override {
        return files_.FileSize(p);
    }
    platform::DriveType GetDriveType(const std::wstring& r) override {
        return files_.GetDriveType(r);
    }
    bool SetCurrentDirectory(const std::wstring& p) override {
        return files_.SetCurrentDirectory(p);
    }
    std::wstring FullPathName(const std::wstring& p) override { return files_.FullPathName(p); }
    std::wstring CurrentDirectory() override { return files_.CurrentDirectory(); }

  private:
    platform::FileSystem& files_;
};

class SelfUpdateTest : public ::testing::Test {
  public:
    SelfUpdateTest() {
        pc.dialogs.RequireCaption(kCaption);
        form.Window().SetFormCaption(L"DovaniPOS Shop Setup");
        form.Window().SetCaption(model::VersionLabel, L"2026.12.16.9");
        form.State().SourceFolder = kWork;
        pc.files.AddFolder(kWork);
    }
    void TearDown() override { ExpectScriptDone(pc.dialogs); }

    // The server's copy, an hour newer than the running installer, with this version.
    void PublishNewer(platform::FileVersion version) {
        folder.Publish(L"DovaniShopSetup.exe", "new installer", sim::kDefaultClock + kHour);
        files.version = version;
    }
    bool Check() { return core::CheckSetupUpdate(form.Context(), server); }
    bool HandedOver() { return form.Window().Tag() == 99; }
    void ExpectWindowBack() {
        EXPECT_TRUE(form.Window()[model::CloseButton].enabled);
        EXPECT_TRUE(form.Window().Form().systemMenu);
    }

    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    CopyVersion files{pc.files};
    platform::Platform ports{pc.system,     files,           pc.registry, pc.dialogs,
                             pc.pump,       pc.processes,    pc.http,     pc.checkAndHold,
                             pc.shellLinks, pc.comLibraries, pc.profiles, pc.services,
                             pc.sql,        pc.fonts,        pc.power,    pc.windows};
    toolkit::UpdateServer server{kServer, {PublisherKey().PublicDer()}};
    core::TSetupMainForm form{ports, server};
    testing::SignedFolder folder{pc.http, kProduct, PublisherKey()};
};

TEST_F(SelfUpdateTest, ANewerVersionIsHandedToTheUpdateBatch) {
    PublishNewer({2026, 12, 16, 10});

    EXPECT_TRUE(Check());

    EXPECT_TRUE(HandedOver());
    EXPECT_EQ(pc.files.ReadBytes(kCopy), "new installer");
    EXPECT_EQ(pc.files.ReadBytes(kInstaller), std::string{}) << "the running file is untouched";
    const std::string crlf = "\r\n";
    const std::string self = "\"C:\\Temp\\DovaniShopSetup.exe\"";
    const std::string work = "C:\\Users\\Owner\\AppData\\Local\\Temp\\7ZipSfx.000\\";
    const std::string copy = "\"" + work + "Update_DovaniShopSetup.exe\"";
    EXPECT_EQ(pc.files.ReadBytes(kBatch), ":TRY" + crlf + "del  " + self + crlf + "if exist " +
                                              self + " goto TRY" + crlf + "copy " + copy + " " +
                                              self + crlf + "del  " + copy + crlf + self + crlf +
                                              "del  \"" + work + "TEMP.BAT\"" + crlf);
    EXPECT_EQ(pc.processes.HiddenIdleStarts(), std::vector<std::wstring>{L"\"" + kBatch + L"\""});
    ExpectWindowBack();
}

TEST_F(SelfUpdateTest, TheStartUpEndsAfterTheHandOverAndTheExitKeepsTheWorkingFolder) {
    PublishNewer({2026, 12, 16, 2});
    form.FormCreate();
    ASSERT_FALSE(form.Terminated());
    form.Window().Show();
    form.FormShow();

    EXPECT_EQ(form.State().SourceFolder, kWork);
    EXPECT_TRUE(form.Terminated());
    EXPECT_TRUE(HandedOver());
    form.FormDestroy();
    EXPECT_TRUE(pc.files.FileExists(kBatch));
    EXPECT_TRUE(pc.files.FileExists(kCopy));
}

TEST_F(SelfUpdateTest, OnlyANumericallyNewerCopyIsTaken) {
    const struct {
        const wchar_t* running;
        std::optional<platform::FileVersion> copy;
        bool taken;
    } cases[] = {
        {L"2011.09.01.9", platform::FileVersion{2011, 9, 1, 10}, true},
        {L"2011.09.01.10", platform::FileVersion{2011, 9, 1, 9}, false},
        {L"2011.09.01.9", platform::FileVersion{2011, 9, 1, 9}, false},
        {L"2011.09.01.9", platform::FileVersion{2012, 1, 1, 0}, true},
        {L"2011.10.01.0", platform::FileVersion{2011, 9, 30, 99}, false},
        {L"2011.09.01.9", std::nullopt, false},
        {L"", platform::FileVersion{2011, 9, 1, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.running)));
        form.Window().SetTag(0);
        form.Window().SetCaption(model::VersionLabel, c.running);
        pc.files.DeleteFile(kBatch);
        pc.checkAndHold.ReleaseAllFiles();  // each case is a run of its own
        folder.Publish(L"DovaniShopSetup.exe", "copy", sim::kDefaultClock + kHour);
        files.version = c.copy;

        EXPECT_EQ(Check(), c.taken);
        EXPECT_EQ(HandedOver(), c.taken);
        EXPECT_EQ(pc.files.FileExists(kBatch), c.taken);
    }
}

TEST_F(SelfUpdateTest, VersionTextsCompareAsFourNumbers) {
    EXPECT_TRUE(core::IsNewerVersion(L"2011.09.01.9", L"2011.09.01.10"));
    EXPECT_FALSE(core::IsNewerVersion(L"2011.09.01.10", L"2011.09.01.9"));
    EXPECT_EQ(core::ParseVersion(L"0001.02.03.4"), (std::array<unsigned, 4>{1, 2, 3, 4}));
    for (const wchar_t* text : {L"", L"1.2.3", L"1.2.3.4.5", L"1..3.4", L"1.2.3.", L"1.2.3.x",
                                L"1.2.3.-4", L"1.2.3.1234567890"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(text)));
        EXPECT_FALSE(core::ParseVersion(text));
    }
}

TEST_F(SelfUpdateTest, StartedFromThePackageANewerCopyEndsTheProgramWithAMessage) {
    form.State().SevenZipSetupFile = L"D:\\Pkg\\ShopSetup.exe";
    PublishNewer({2026, 12, 16, 10});
    pc.dialogs.ExpectError(kNewerError);

    EXPECT_TRUE(Check());

    EXPECT_FALSE(HandedOver()) << "the working folder goes at exit";
    EXPECT_FALSE(pc.files.FileExists(kBatch));
    EXPECT_TRUE(pc.processes.HiddenIdleStarts().empty());
    ExpectWindowBack();
}

TEST_F(SelfUpdateTest, NoUsableCopyLetsTheStartUpGoOnSilently) {
    const struct {
        const char* name;
        void (*arrange)(SelfUpdateTest&);
    } cases[] = {
        {"server unreachable", [](SelfUpdateTest& t) { t.pc.http.SetOffline(true); }},
        {"no installer on the server", [](SelfUpdateTest&) {}},
        {"server copy not newer by date",
         [](SelfUpdateTest& t) {
             t.folder.Publish(L"DovaniShopSetup.exe", "same", sim::kDefaultClock);
         }},
        {"a copy left by an earlier run, nothing newer on the server",
         [](SelfUpdateTest& t) {
             t.pc.files.WriteBytes(kCopy, "left behind");
             t.files.version = platform::FileVersion{2026, 12, 16, 10};
             t.folder.Publish(L"DovaniShopSetup.exe", "same", sim::kDefaultClock);
         }},
        {"server copy fails the check",
         [](SelfUpdateTest& t) {
             t.PublishNewer({2026, 12, 16, 10});
             t.folder.SetIndexLine(L"DovaniShopSetup.exe",
                                   testing::Sha256Hex("other") + " 13 DovaniShopSetup.exe\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelfUpdateTest& t = *this;
        c.arrange(t);
        EXPECT_FALSE(Check());
        EXPECT_FALSE(HandedOver());
        EXPECT_FALSE(pc.files.FileExists(kCopy));
        EXPECT_FALSE(pc.files.FileExists(kBatch));
        ExpectWindowBack();
        pc.http.SetOffline(false);
    }
}

TEST_F(SelfUpdateTest, ABatchThatCannotStartStillEndsTheProgramKeepingTheFolder) {
    PublishNewer({2026, 12, 16, 10});
    pc.processes.FailHiddenIdleStarts(2);
    EXPECT_TRUE(Check());
    EXPECT_TRUE(HandedOver());
    form.FormDestroy();
    EXPECT_TRUE(pc.files.FileExists(kCopy));
}

TEST_F(SelfUpdateTest, APathCmdCannotTakeSafelyIsReportedAndNothingIsHandedOver) {
    // Thai letters have no place in code page 949: they would reach the batch as "?", a wildcard.
    pc.system.Settings().modulePath = L"C:\\ทดสอบ\\DovaniShopSetup.exe";
    pc.files.AddFile(pc.system.Settings().modulePath, {.lastWrite = sim::kDefaultClock});
    PublishNewer({2026, 12, 16, 10});
    pc.dialogs.ExpectError(
        L"DovaniPOS Shop Setup 프로그램을 업데이트할 수 없습니다.\r배치 파일에 쓸 수 없는 문자가 "
        L"경로에 있습니다:\rC:\\ทดสอบ\\DovaniShopSetup.exe");

    EXPECT_FALSE(Check());
    EXPECT_FALSE(HandedOver());
    EXPECT_FALSE(pc.files.FileExists(kBatch));
    EXPECT_TRUE(pc.processes.HiddenIdleStarts().empty());
}

TEST(UpdateBatch, PercentSignsAreDoubledAndUnsafePathsRefused) {
    sim::SimPc pc(sim::WindowsPreset::Win7x86);
    const auto text = core::UpdateBatchText(pc.system, L"C:\\100%\\도바니 설치.exe",
                                            L"C:\\T\\Update_a.exe", L"C:\\T\\%TEMP%.BAT");
    ASSERT_TRUE(text);
    const std::wstring lines = pc.system.FromSystemCodePage(*text);
    EXPECT_NE(lines.find(L"del  \"C:\\100%%\\도바니 설치.exe\"\r\n"), std::wstring::npos);
    EXPECT_NE(lines.find(L"del  \"C:\\T\\%%TEMP%%.BAT\"\r\n"), std::wstring::npos);
    EXPECT_NE(text->find("\xB5\xB5\xB9\xD9"), std::string::npos) << "written in code page 949";

    for (const wchar_t* path : {L"C:\\a\"b\\x.exe", L"C:\\a\nb\\x.exe", L"C:\\ทดสอบ\\x.exe"}) {
        SCOPED_TRACE(path[4] == L'"' ? "quote" : "other");
        EXPECT_FALSE(core::UpdateBatchText(pc.system, path, L"C:\\T\\u.exe", L"C:\\T\\TEMP.BAT"));
        EXPECT_FALSE(core::UpdateBatchText(pc.system, L"C:\\x.exe", path, L"C:\\T\\TEMP.BAT"));
        EXPECT_FALSE(core::UpdateBatchText(pc.system, L"C:\\x.exe", L"C:\\T\\u.exe", path));
    }
}

}  // namespace
}  // namespace dovani::test

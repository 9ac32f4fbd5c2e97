// The setup manifest as the profile rules read it, and where its keywords send the files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deployment/ProgramFiles.h"
#include "platform/sim/SimPc.h"

namespace dovani {
namespace {

using ::testing::ElementsAre;

// The manifest lives in C:\Temp, a folder the fixture creates; the last writing test shows that a
// file in a missing folder cannot be written at all.
const std::wstring kManifest = L"C:\\Temp\\DovaniSetup.ini";

// Each test gets a fresh simulated Windows 7 PC, so the manifest bytes written by one test never
// reach another.
class ManifestTest : public ::testing::Test {
  protected:
    ManifestTest() { pc.files.AddFolder(L"C:\\Temp"); }

    // Write replaces the whole file. The Korean test calls it twice and relies on the second call
    // overwriting the first.
    void Write(const std::string& bytes) { pc.files.AddFile(kManifest, {.contents = bytes}); }
    // Entries flattens ReadSetupManifest into "name=keyword" strings in the order it returns them;
    // pos and back say which programs are selected and so which sections are read.
    std::vector<std::wstring> Entries(bool pos, bool back) {
        std::vector<std::wstring> out;
        for (const auto& e : deployment::ReadSetupManifest(pc.profiles, kManifest, pos, back)) {
            out.push_back(e.fileName + L"=" + e.keyword);
        }
        return out;
    }
    std::string Bytes() { return pc.files.ReadBytes(kManifest).value_or("<none>"); }

    // The simulator's code page is what ToSystemCodePage uses to encode the non-ASCII names and
    // values in these tests.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
};

// Sections come out as pos, then back, then common, whatever their order in the file, and keys
// keep file order (Z before A). Only the first of two sections with the same name is read
// (Second.exe is dropped), and commented keys are skipped. Spaces and quotes are trimmed ('win'
// becomes win, "" becomes empty), a bare name defaults to APP, and a file in two sections is
// listed twice. With neither program selected nothing is read, not even [common].
TEST_F(ManifestTest, SectionsInTheirOrderKeysInFileOrderNamesInAnyCase) {
    Write(
        "; comment line\r\n"
        "[common]\r\nZ.exe=app\r\nA.exe=APP\r\n"
        "[Back]\r\n  Shop.exe  =  DLL  \r\n;Hidden.exe=APP\r\n"
        "[pos]\r\nRar.exe='win'\r\nEmpty.exe=\r\nBare.exe\r\nShop.exe=\"\"\r\n"
        "[POS]\r\nSecond.exe=APP\r\n");

    EXPECT_THAT(Entries(true, true),
                ElementsAre(L"Rar.exe=win", L"Empty.exe=", L"Bare.exe=APP", L"Shop.exe=",
                            L"Shop.exe=DLL", L"Z.exe=app", L"A.exe=APP"));
    EXPECT_THAT(Entries(false, true), ElementsAre(L"Shop.exe=DLL", L"Z.exe=app", L"A.exe=APP"));
    EXPECT_TRUE(Entries(false, false).empty());
}

TEST_F(ManifestTest, TheFirstOfTwoEqualKeysGivesTheValue) {
    // Both keys are listed with their own spelling, but the value lookup matches
    // case-insensitively, so a.EXE gets DLL, the first value.
    Write("[POS]\nA.exe=DLL\na.EXE=WIN\n");
    EXPECT_THAT(Entries(true, false), ElementsAre(L"A.exe=DLL", L"a.EXE=DLL"));
}

TEST_F(ManifestTest, KoreanNamesInTheSystemCodePageAndInUtf16) {
    const std::wstring text = L"[POS]\r\n도바니.exe=DLL\r\n";
    Write(pc.system.ToSystemCodePage(text));
    EXPECT_THAT(Entries(true, false), ElementsAre(L"도바니.exe=DLL"));

    // A hand-built UTF-16LE file: the FF FE byte order mark, then each character as low byte then
    // high byte ('[' is 0x005B and becomes 5B 00).
    std::string utf16 = "\xFF\xFE";
    for (wchar_t c : text) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    Write(utf16);
    EXPECT_THAT(Entries(true, false), ElementsAre(L"도바니.exe=DLL"));
}

// A missing manifest is not an error: it has no keys, and ReadString returns the caller's default.
TEST_F(ManifestTest, AMissingFileHasNoKeysAndGivesTheDefault) {
    EXPECT_TRUE(pc.profiles.ReadKeyNames(kManifest, L"POS").empty());
    EXPECT_EQ(pc.profiles.ReadString(kManifest, L"POS", L"A.exe", L"APP"), L"APP");
}

// Section and key match in any case but keep the spelling in the file (NAME updates "Name"). A new
// key goes at the end of its section, before the blank line. A new section is appended after a
// blank line, and the non-ASCII value is written in the system code page.
TEST_F(ManifestTest, WritingKeepsCommentsOrderAndEncoding) {
    Write("; keep me\r\n[VAN]\r\nName=KSNET\r\n\r\n[Other]\r\nX=1\r\n");
    ASSERT_TRUE(pc.profiles.WriteString(kManifest, L"van", L"NAME", L"KICC"));
    ASSERT_TRUE(pc.profiles.WriteString(kManifest, L"VAN", L"Port", L"COM1"));
    ASSERT_TRUE(pc.profiles.WriteString(kManifest, L"New", L"Key", L"값"));
    EXPECT_EQ(Bytes(),
              "; keep me\r\n[VAN]\r\nName=KICC\r\nPort=COM1\r\n\r\n[Other]\r\nX=1\r\n\r\n"
              "[New]\r\nKey=" +
                  pc.system.ToSystemCodePage(L"값") + "\r\n");
}

// A new file has no leading blank line. A missing folder is not created; the write fails with 3,
// the Windows path-not-found code.
TEST_F(ManifestTest, WritingANewFileAndAFileInAMissingFolder) {
    ASSERT_TRUE(pc.profiles.WriteString(kManifest, L"A", L"B", L"C"));
    EXPECT_EQ(Bytes(), "[A]\r\nB=C\r\n");
    EXPECT_FALSE(pc.profiles.WriteString(L"C:\\Missing\\x.ini", L"A", L"B", L"C"));
    EXPECT_EQ(pc.system.LastError(), 3u);
}

TEST_F(ManifestTest, WritingAUtf16FileKeepsItUtf16) {
    // The explicit lengths are needed because of the embedded NUL bytes: 2 for the BOM plus 2 per
    // character gives 12 for "[A]\r\n" and 22 once "B=C\r\n" is added.
    Write(std::string("\xFF\xFE[\0A\0]\0\r\0\n\0", 12));
    ASSERT_TRUE(pc.profiles.WriteString(kManifest, L"A", L"B", L"C"));
    EXPECT_EQ(Bytes(), std::string("\xFF\xFE[\0A\0]\0\r\0\n\0B\0=\0C\0\r\0\n\0", 22));
}

struct Destination {
    const wchar_t* keyword;
    const wchar_t* folder;
};

class DestinationFolderTest : public ::testing::TestWithParam<Destination> {};

// Only whole keywords match, in any case: WIN, SYS, DLL and DOWNLOAD map to their folders, while
// APP, an empty keyword and any other word such as "Windows" give the installation folder itself.
TEST_P(DestinationFolderTest, KeywordsMatchInAnyCase) {
    model::SetupState state;
    state.WindowsFolder = L"C:\\Windows\\";
    state.SystemFolder = L"C:\\Windows\\system32\\";
    EXPECT_EQ(deployment::DestinationFolder(state, L"D:\\Pos\\", GetParam().keyword),
              GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Keywords, DestinationFolderTest,
                         ::testing::Values(Destination{L"WIN", L"C:\\Windows\\"},
                                           Destination{L"win", L"C:\\Windows\\"},
                                           Destination{L"Sys", L"C:\\Windows\\system32\\"},
                                           Destination{L"dll", L"D:\\Pos\\DLL\\"},
                                           Destination{L"DOWNLOAD", L"D:\\Pos\\Download\\"},
                                           Destination{L"download", L"D:\\Pos\\Download\\"},
                                           Destination{L"APP", L"D:\\Pos\\"},
                                           Destination{L"", L"D:\\Pos\\"},
                                           Destination{L"Windows", L"D:\\Pos\\"}));

}  // namespace
}  // namespace dovani

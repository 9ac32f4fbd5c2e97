// The window's first showing, the package folder from the command line, and the end of the
// program (closing and destruction).
#include <gtest/gtest.h>

#include "core/SetupConst.h"
#include "tests/host/support/RecordingWindowObserver.h"
#include "tests/host/support/SimTestSupport.h"

namespace dovani::test {
namespace {

using namespace core;
using namespace model;

// Brings the window up in start-up order, stopping the test if FormCreate already ended the
// program.
class MainWindowTest : public SimPcTest {
  protected:
    void ShowWindow() {
        Form().FormCreate();
        ASSERT_FALSE(Form().Terminated());
        Form().Window().Show();
        Form().FormShow();
    }
};

TEST_F(MainWindowTest, FormShowFillsCaptionsAndListsAndCentresTheProgressPanel) {
    ShowWindow();
    const auto& w = Form().Window();
    EXPECT_EQ(w.Form().caption, L"DovaniPOS Shop Setup");
    EXPECT_EQ(w[ProgramBackLabel].caption, L"도바니 전문점 관리 프로그램");
    EXPECT_EQ(w[ProgramPosLabel].caption, L"도바니 전문점 POS 프로그램");
    EXPECT_EQ(w[VANModuleLabel].caption, L"VAN 모듈");
    EXPECT_EQ(w[SQLEngineLabel].caption, L"DB 엔진");
    EXPECT_EQ(w[SQLDBFileLabel].caption, L"도바니 전문점 데이터베이스 파일");

    // Expected row count, preselected row (-1 for none) and first entry of each list; the engine
    // list starts on its last row, the MSDE 2000 entry.
    const struct {
        ControlId id;
        std::size_t rows;
        int index;
        const wchar_t* first;
    } lists[] = {
        {VANModuleComboBox, 12, -1, L"FDIK (구 KMPS)"},
        {VANSecurityModuleComboBox, 4, 0, L"보안모듈 설치 안 함"},
        {SQLEngineComboBox, 3, 2, L"Microsoft SQL Server 2008 R2 Express Edition"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.id);
        ASSERT_EQ(w[list.id].items.size(), list.rows);
        EXPECT_EQ(w[list.id].itemIndex, list.index);
        EXPECT_EQ(w[list.id].items.front(), list.first);
    }
    EXPECT_EQ(w[SQLEngineComboBox].items[2], L"Microsoft SQL Server 2000 MSDE SP4");
    // The panel's top uses integer arithmetic: (412 - 115) / 2 gives 148, plus 10 gives 158.
    EXPECT_EQ(w[ProgressPanel].top, (412 - 115) / 2 + 10);
    EXPECT_FALSE(w[ProgressPanel].visible);
}

TEST(MainWindow, SevenZipSetupFileNamesThePackageOnlyInAnExistingFolder) {
    const struct {
        std::vector<std::wstring> arguments;
        std::wstring expected;
    } cases[] = {
        {{}, L""},
        {{L"D:\\Pkg"}, L"D:\\Pkg\\ShopSetup.exe"},
        {{L"D:\\Pkg\\"}, L"D:\\Pkg\\ShopSetup.exe"},
        {{L"D:\\Pkg\\ShopSetup.exe"}, L""},
        {{L"D:\\Missing"}, L""},
        {{L""}, L""},
    };
    // Each case gets a fresh PC where only D:\Pkg\ShopSetup.exe exists. A folder argument, with or
    // without its backslash, yields the folder plus ShopSetup.exe; a file path, a missing folder,
    // an empty argument or no argument yields an empty name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty()
                         ? "no argument"
                         : std::string(c.arguments[0].begin(), c.arguments[0].end()));
        sim::SimPc pc(sim::WindowsPreset::Win7x86);
        pc.files.AddFile(L"D:\\Pkg\\ShopSetup.exe");
        pc.system.Settings().arguments = c.arguments;
        Installer installer(pc);
        installer.form.FormCreate();
        installer.form.FormShow();
        EXPECT_EQ(installer.form.State().SevenZipSetupFile, c.expected);
        ExpectScriptDone(pc.dialogs);
    }
}

class WindowEndTest : public SimPcTest {
  protected:
    const std::wstring kWorkFolder = L"C:\\Users\\Owner\\AppData\\Local\\Temp\\7ZipSfx.000\\";
    // A working folder holding a packed file and a data file in a subfolder, recorded as the
    // source folder with its trailing backslash.
    void SetUp() override {
        pc_.files.AddFile(kWorkFolder + L"DB.7z", {.contents = "packed"});
        pc_.files.AddFile(kWorkFolder + L"Data\\DovaniShop.mdf");
        State().SourceFolder = kWorkFolder;
    }
};

TEST_F(WindowEndTest, DestroyDeletesTheWorkingFolderAsAWhole) {
    Form().FormDestroy();
    // Removal is a single shell delete of the folder path without its trailing backslash, and the
    // Temp folder above it survives.
    EXPECT_FALSE(pc_.files.DirectoryExists(kWorkFolder));
    EXPECT_TRUE(pc_.files.DirectoryExists(L"C:\\Users\\Owner\\AppData\\Local\\Temp"));
    EXPECT_EQ(pc_.files.ShellDeleteLog(),
              std::vector<std::wstring>{kWorkFolder.substr(0, kWorkFolder.size() - 1)});
}

TEST_F(WindowEndTest, DestroyAfterTheSelfUpdateHandOverKeepsTheWorkingFolder) {
    // With the window tag at 99, which the test name ties to the self-update hand-over,
    // destruction neither deletes the folder nor calls the shell.
    Form().Window().SetTag(99);
    Form().FormDestroy();
    EXPECT_TRUE(pc_.files.FileExists(kWorkFolder + L"DB.7z"));
    EXPECT_TRUE(pc_.files.ShellDeleteLog().empty());
}

TEST_F(WindowEndTest, DestroyWithoutAWorkingFolderDeletesNothing) {
    // An empty source folder means no shell delete at all.
    State().SourceFolder.clear();
    Form().FormDestroy();
    EXPECT_TRUE(pc_.files.ShellDeleteLog().empty());
    EXPECT_TRUE(pc_.files.FileExists(kWorkFolder + L"DB.7z"));
}

TEST_F(WindowEndTest, CloseButtonClosesTheWindowWithTag1) {
    // The observer counts close notifications; one click must give exactly one close and leave tag
    // 1.
    RecordingWindowObserver view(Form().Window());
    Form().Window().UserClick(CloseButton);
    EXPECT_EQ(Form().Window().Tag(), 1);
    EXPECT_TRUE(Form().Window().Form().closed);
    EXPECT_EQ(view.Closes(), 1);
}

}  // namespace
}  // namespace dovani::test

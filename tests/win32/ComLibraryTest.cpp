// COM libraries loaded by full path and asked to register themselves, with libraries built for
// the test: one that records its registration, one that reports a failure, one without the entry.
#include "platform/win32/Win32ComLibraries.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

using platform::ComServerEntry;

class ComLibraryTest : public TempFolderTest {
  protected:
    // Copies a library built beside the test program into the test's folder, under a new name.
    std::wstring Place(const std::wstring& built, const std::wstring& name) {
        // The copy overwrites an existing target. The path is returned even when the copy failed,
        // and the EXPECT records why.
        const std::wstring target = PathOf(name);
        EXPECT_TRUE(::CopyFileW((ProgramFolder() + L"\\" + built).c_str(), target.c_str(), FALSE))
            << "error " << ::GetLastError();
        return target;
    }
    static bool Exists(const std::wstring& path) {
        return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // A full path finds the module only while this process has it loaded, so the check after each
    // inner block shows that the library was unloaded.
    static bool Loaded(const std::wstring& path) {
        return ::GetModuleHandleW(path.c_str()) != nullptr;
    }

    // One loader per test, shared by every Load in it.
    Win32ComLibraries libraries;
};

// Recording.ocx loads only with ComHelper.dll beside it. Registering creates a .registered file
// next to it and unregistering deletes that file. The inner block ends the library's lifetime
// before Loaded is checked.
TEST_F(ComLibraryTest, ALibraryFindsWhatItNeedsInItsOwnFolderRegistersAndIsUnloaded) {
    Place(L"ComHelper.dll", L"ComHelper.dll");
    const std::wstring control = Place(L"RecordingServer.dll", L"Recording.ocx");
    {
        auto library = libraries.Load(control);
        ASSERT_TRUE(library) << "error " << ::GetLastError();
        EXPECT_EQ(library->Call(ComServerEntry::Register), S_OK);
        EXPECT_TRUE(Exists(control + L".registered"));
        EXPECT_EQ(library->Call(ComServerEntry::Unregister), S_OK);
        EXPECT_FALSE(Exists(control + L".registered"));
    }
    EXPECT_FALSE(Loaded(control));
}

TEST_F(ComLibraryTest, ALibraryWhoseHelperIsMissingDoesNotLoad) {
    const std::wstring control = Place(L"RecordingServer.dll", L"Recording.ocx");
    EXPECT_FALSE(libraries.Load(control));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ComLibraryTest, AFailureOfTheEntryIsGivenBack) {
    const std::wstring control = Place(L"FailingServer.dll", L"Failing.ocx");
    {
        auto library = libraries.Load(control);
        ASSERT_TRUE(library);
        // Call hands back the entry's own HRESULT, here E_ACCESSDENIED, unchanged.
        EXPECT_EQ(library->Call(ComServerEntry::Register), E_ACCESSDENIED);
    }
    EXPECT_FALSE(Loaded(control));
}

TEST_F(ComLibraryTest, ALibraryWithoutTheEntrySaysSo) {
    const std::wstring control = Place(L"NoEntryLibrary.dll", L"NoEntry.ocx");
    {
        auto library = libraries.Load(control);
        ASSERT_TRUE(library);
        // A missing entry gives a false result, with ERROR_PROC_NOT_FOUND as the last error.
        EXPECT_FALSE(library->Call(ComServerEntry::Register));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    EXPECT_FALSE(Loaded(control));
}

TEST_F(ComLibraryTest, AFileThatIsNoLibraryOrIsMissingFailsWithTheReason) {
    // A text file fails as a bad image, and a missing file fails as a missing module.
    WriteTextFile(PathOf(L"Text.ocx"), "not a library\r\n");
    EXPECT_FALSE(libraries.Load(PathOf(L"Text.ocx")));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

    EXPECT_FALSE(libraries.Load(PathOf(L"Missing.ocx")));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ComLibraryTest, TheErrorModeIsPutBackAfterwards) {
    // SetErrorMode returns the previous mode. Restoring `before` after both loads therefore yields
    // the mode set here only if Load put it back.
    const UINT before = ::SetErrorMode(SEM_NOGPFAULTERRORBOX);
    WriteTextFile(PathOf(L"Text.ocx"), "not a library\r\n");
    libraries.Load(PathOf(L"Text.ocx"));
    libraries.Load(Place(L"NoEntryLibrary.dll", L"NoEntry.ocx"));
    EXPECT_EQ(::SetErrorMode(before), static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
}

}  // namespace
}  // namespace dovani::win32::test

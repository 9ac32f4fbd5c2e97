/*
 * Keeps the program's start arguments, answers questions about the running program and system, and
 * gives each test a private temporary folder. RemoveTree and RemoveEntry call each other: every
 * entry below the root is reached through the extended path form, so long paths work, and a
 * directory is entered only when it is not a reparse point. TempFolderTest names its folder after
 * the process id and the test's full name. In SetUp it clears any leftover tree and creates the
 * folder; TearDown removes it again.
 */
#include "tests/win32/TestSupport.h"

#include "platform/win32/Handles.h"

namespace dovani::win32::test {

namespace {

std::vector<std::wstring>& Arguments() {
    static std::vector<std::wstring> arguments;
    return arguments;
}

// The form of a path that the kernel takes at any length.
std::wstring Extended(const std::wstring& path) {
    // A path that already carries the prefix is returned unchanged, so paths that pass through
    // here again while RemoveTree recurses never get it twice.
    return path.rfind(L"\\\\?\\", 0) == 0 ? path : L"\\\\?\\" + path;
}

void RemoveEntry(const std::wstring& path, const WIN32_FIND_DATAW& entry) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW(path.c_str());
        return;
    }
    // A junction is a directory with the reparse point bit; it is removed as a link without being
    // entered, so the tree it points to stays.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) RemoveTree(path);
    ::RemoveDirectoryW(path.c_str());
}

}  // namespace

void RememberArguments(int argc, wchar_t** argv) {
    // Skips argv[0], the program itself; for example argc 3 keeps argv[1] and argv[2], and argc 0
    // keeps nothing.
    Arguments().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::vector<std::wstring>& StartArguments() {
    return Arguments();
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

bool KoreanSystem() {
    return ::GetACP() == 949;
}

void WriteTextFile(const std::wstring& path, const std::string& content) {
    const UniqueHandle file(::CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // ASSERT_TRUE in a void helper returns only from this helper; the calling test goes on unless
    // it checks for a fatal failure.
    ASSERT_TRUE(file) << "cannot create a test file, error " << ::GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()),
                            &written, nullptr));
}

void RemoveTree(const std::wstring& folder) {
    const std::wstring root = Extended(folder);
    WIN32_FIND_DATAW entry{};
    {
        // The search handle lives in its own block, so it is closed before the folder itself is
        // removed below.
        const FindHandle find(::FindFirstFileW((root + L"\\*").c_str(), &entry));
        if (find) {
            do {
                const std::wstring name = entry.cFileName;
                // "." and ".." name the folder itself and its parent and must never be removed.
                if (name != L"." && name != L"..") RemoveEntry(root + L"\\" + name, entry);
            } while (::FindNextFileW(find.Get(), &entry));
        }
    }
    ::SetFileAttributesW(root.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(root.c_str());
}

void TempFolderTest::SetUp() {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH + 1, temp), 0u);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string id = std::string(info->test_suite_name()) + "." + info->name();
    folder_ = std::wstring(temp) + L"DovaniTest-" + std::to_wstring(::GetCurrentProcessId()) +
              L"-" + std::wstring(id.begin(), id.end());
    for (auto& c : folder_) {
        if (c == L'/') c = L'-';  // parameterised test names carry a slash
    }
    // Clears a tree left by an earlier run with the same process id and test name, so the test
    // starts empty and CreateDirectoryW does not meet an existing folder.
    RemoveTree(folder_);
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr)) << "error " << ::GetLastError();
}

void TempFolderTest::TearDown() {
    RemoveTree(folder_);
}

}  // namespace dovani::win32::test

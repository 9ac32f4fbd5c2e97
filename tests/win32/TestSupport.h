#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dovani::win32::test {

// The command line the test program was started with, before GoogleTest takes its options out.
void RememberArguments(int argc, wchar_t** argv);
const std::vector<std::wstring>& StartArguments();

// The folder that holds the test program and the small versioned libraries built beside it.
std::wstring ProgramFolder();

// True on a Korean Windows (system code page 949), the system the installer requires.
bool KoreanSystem();

// Writes a file in one go; fails the test when it cannot.
void WriteTextFile(const std::wstring& path, const std::string& content);

// Deletes a folder tree without the shell: also read-only files, paths beyond MAX_PATH, and
// junctions (removed as links; what they point to is left alone).
void RemoveTree(const std::wstring& folder);

// A fresh, empty folder below the temporary folder for each test, removed afterwards.
class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The folder, without a trailing backslash, and a path inside it.
    const std::wstring& Folder() const { return folder_; }
    std::wstring PathOf(const std::wstring& name) const { return folder_ + L"\\" + name; }

  private:
    std::wstring folder_;
};

}  // namespace dovani::win32::test

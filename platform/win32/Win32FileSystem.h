/*
 * Declares the Windows file-system adapter behind the platform::FileSystem port, so callers reach
 * files, folders, times, sizes, version resources, drives and the current directory only through
 * that interface. Queries that can fail return an empty optional, and most changes report success
 * as a bool.
 */
#pragma once

#include "platform/FileSystem.h"

namespace dovani::win32 {

// Files and folders of the running Windows through the kernel, the shell and the version library.
class Win32FileSystem final : public platform::FileSystem {
  public:
    bool FileExists(const std::wstring& path) override;
    bool DirectoryExists(const std::wstring& path) override;
    // The attribute bits travel as a plain 32-bit number, and SetAttributes takes the same form
    // back.
    std::optional<std::uint32_t> Attributes(const std::wstring& path) override;
    bool SetAttributes(const std::wstring& path, std::uint32_t attributes) override;

    bool DeleteFile(const std::wstring& path) override;
    bool RemoveDirectory(const std::wstring& path) override;
    bool CopyFile(const std::wstring& source, const std::wstring& dest, bool failIfExists) override;
    bool MoveFile(const std::wstring& source, const std::wstring& dest) override;
    bool CreateDirectories(const std::wstring& path) override;

    int ShellDelete(const std::wstring& path) override;

    std::vector<std::wstring> List(const std::wstring& pattern) override;

    // The contents are carried as raw bytes in a std::string, not as text, and WriteBytes takes
    // the same form.
    std::optional<std::string> ReadBytes(const std::wstring& path) override;
    bool WriteBytes(const std::wstring& path, const std::string& bytes) override;

    std::optional<platform::FileTime> LastWriteTime(const std::wstring& path) override;
    bool SetLastWriteTime(const std::wstring& path, platform::FileTime time) override;
    std::optional<std::uint64_t> FileSize(const std::wstring& path) override;

    std::optional<platform::FileVersion> VersionResource(const std::wstring& path) override;

    platform::DriveType GetDriveType(const std::wstring& root) override;
    std::wstring CurrentDirectory() override;
    bool SetCurrentDirectory(const std::wstring& path) override;
    // GetFullPathNameW, then GetLongPathNameW.
    std::wstring FullPathName(const std::wstring& path) override;
};

}  // namespace dovani::win32

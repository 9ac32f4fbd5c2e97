#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dovani::platform {

// Windows file attribute bits the logic looks at.
namespace attr {
inline constexpr std::uint32_t ReadOnly = 0x1;
inline constexpr std::uint32_t Hidden = 0x2;
inline constexpr std::uint32_t System = 0x4;
inline constexpr std::uint32_t Directory = 0x10;
inline constexpr std::uint32_t Archive = 0x20;
inline constexpr std::uint32_t Normal = 0x80;
inline constexpr std::uint32_t ReparsePoint = 0x400;
}  // namespace attr

// The fixed file version of a version resource: four 16-bit numbers.
struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

// A file time as Windows keeps it: 100-nanosecond intervals since 1601-01-01 UTC.
using FileTime = std::uint64_t;

enum class DriveType {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6
};

// Files and folders. Paths are Windows paths; names compare without regard to letter case.
// A failing operation returns false (or empty) and leaves the last-error code in SystemInfo.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual bool FileExists(const std::wstring& path) = 0;       // a file, not a folder
    virtual bool DirectoryExists(const std::wstring& path) = 0;  // a folder
    virtual std::optional<std::uint32_t> Attributes(const std::wstring& path) = 0;
    virtual bool SetAttributes(const std::wstring& path, std::uint32_t attributes) = 0;

    // DeleteFileW: no fallback of its own.
    virtual bool DeleteFile(const std::wstring& path) = 0;
    // RemoveDirectoryW: only an empty folder, or a junction.
    virtual bool RemoveDirectory(const std::wstring& path) = 0;
    // CopyFileW.
    virtual bool CopyFile(const std::wstring& source, const std::wstring& dest,
                          bool failIfExists) = 0;
    virtual bool MoveFile(const std::wstring& source, const std::wstring& dest) = 0;
    // Creates a folder with all its missing parents (ForceDirectories).
    virtual bool CreateDirectories(const std::wstring& path) = 0;

    // SHFileOperationW(FO_DELETE, FOF_SILENT | FOF_NOCONFIRMATION) of one path, which may end in a
    // wildcard. Returns the shell's result: 0 on success.
    virtual int ShellDelete(const std::wstring& path) = 0;

    // Names (without folder) of the entries matching a pattern such as C:\A\*.txt, in listing
    // order.
    virtual std::vector<std::wstring> List(const std::wstring& pattern) = 0;

    virtual std::optional<std::string> ReadBytes(const std::wstring& path) = 0;
    virtual bool WriteBytes(const std::wstring& path, const std::string& bytes) = 0;

    virtual std::optional<FileTime> LastWriteTime(const std::wstring& path) = 0;
    virtual bool SetLastWriteTime(const std::wstring& path, FileTime time) = 0;
    virtual std::optional<std::uint64_t> FileSize(const std::wstring& path) = 0;

    // The fixed file version of the file's version resource; empty when the file has none (or is
    // missing), with the last-error code set.
    virtual std::optional<FileVersion> VersionResource(const std::wstring& path) = 0;

    virtual DriveType GetDriveType(const std::wstring& root) = 0;  // root such as D:\ .
    virtual std::wstring CurrentDirectory() = 0;
    // SetCurrentDirectoryW: false (with the last-error code set) when the folder is missing.
    virtual bool SetCurrentDirectory(const std::wstring& path) = 0;
    // The one spelling of an existing path that the system itself uses: absolute, without "."
    // or ".." parts or the dots and blanks Windows ignores at a name's end, and with short (8.3)
    // names made long. Empty (with the last-error code set) when the path cannot be resolved.
    virtual std::wstring FullPathName(const std::wstring& path) = 0;
};

}  // namespace dovani::platform

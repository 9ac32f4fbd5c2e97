#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dovani::platform {

// What GetVersionExW with an OSVERSIONINFOEXW record reports.
struct VersionRecord {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t platformId = 0;  // 2: Windows NT
    std::uint16_t servicePackMajor = 0;
    std::uint16_t suiteMask = 0;
    std::uint8_t productType = 0;  // 1: workstation
};

struct PlainVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

// The system queries, the program's own identity and the last-error code. Every failing port
// operation leaves its code here, as Windows does.
class SystemInfo {
  public:
    virtual ~SystemInfo() = default;

    // GetWindowsDirectoryW / GetSystemDirectoryW / SHGetFolderPathW(CSIDL_PROGRAM_FILES), as the
    // system gives them (no trailing backslash added).
    virtual std::wstring WindowsDirectory() = 0;
    virtual std::wstring SystemDirectory() = 0;
    virtual std::wstring ProgramFilesDirectory() = 0;
    virtual std::wstring TempDirectory() = 0;
    // GetProfilesDirectoryW: the folder that holds every user's profile (no trailing backslash).
    virtual std::wstring ProfilesDirectory() = 0;

    virtual PlainVersion GetVersion() = 0;
    // Empty when the extended query fails.
    virtual std::optional<VersionRecord> GetVersionEx() = 0;
    // Processor architecture from GetNativeSystemInfo; empty when kernel32 lacks the function.
    virtual std::optional<std::uint16_t> NativeProcessorArchitecture() = 0;
    virtual std::uint16_t SystemDefaultLangId() = 0;

    virtual std::wstring ComputerName() = 0;
    virtual std::wstring UserName() = 0;

    // Full path of the running program, and its arguments without the program itself.
    virtual std::wstring ModulePath() = 0;
    virtual std::vector<std::wstring> Arguments() = 0;

    virtual std::uint32_t LastError() = 0;
    virtual void SetLastError(std::uint32_t code) = 0;
    // The system's message text for an error code (FormatMessageW, trailing line break removed).
    virtual std::wstring SystemMessage(std::uint32_t code) = 0;

    // Conversion between UTF-16 text and the system code page (949 on Korean Windows).
    virtual std::string ToSystemCodePage(const std::wstring& text) = 0;
    virtual std::wstring FromSystemCodePage(const std::string& bytes) = 0;
    virtual bool IsDbcsLeadByte(unsigned char byte) = 0;
};

}  // namespace dovani::platform

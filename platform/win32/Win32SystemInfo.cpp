/*
 * Answers the installer's questions about the running Windows through direct Win32 calls: folders,
 * version and processor, names, the program's own path and arguments, error codes and code-page
 * conversions. On a 64-bit build the folder queries report what a 32-bit program sees, so they
 * prefer the WOW64 system folder and the x86 Program Files folder. Failures come back as an empty
 * string or nullopt. The system's last-error code is left in place for LastError and SystemMessage
 * to read.
 */
#include "platform/win32/Win32SystemInfo.h"

#include "platform/win32/CommandLine.h"
#include "platform/win32/Handles.h"
#include "platform/win32/WideBuffer.h"

// after the Windows headers
#include <userenv.h>

namespace dovani::win32 {

namespace {

static_assert(sizeof(OSVERSIONINFOEXW) == 284, "the extended version record has a fixed size");

// Turns a failed HRESULT back into a last-error code so that LastError reports the cause: a
// Win32-facility result yields its code part, and any other result is stored whole.
std::wstring KnownFolder(int csidl) {
    std::wstring buffer(MAX_PATH, L'\0');
    const HRESULT result =
        ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer.data());
    if (FAILED(result)) {
        ::SetLastError(HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result)
                                                                  : static_cast<DWORD>(result));
        return {};
    }
    buffer.resize(::lstrlenW(buffer.c_str()));
    return buffer;
}

}  // namespace

std::wstring Win32SystemInfo::WindowsDirectory() {
    return FetchString(
        [](wchar_t* buffer, UINT size) { return ::GetWindowsDirectoryW(buffer, size); });
}

std::wstring Win32SystemInfo::SystemDirectory() {
#ifdef _WIN64
    auto wow64 = FetchString(
        [](wchar_t* buffer, UINT size) { return ::GetSystemWow64DirectoryW(buffer, size); });
    // An empty answer, as on a Windows without a WOW64 folder, falls back to the ordinary system
    // folder.
    if (!wow64.empty()) return wow64;
#endif
    return FetchString(
        [](wchar_t* buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); });
}

std::wstring Win32SystemInfo::ProgramFilesDirectory() {
#ifdef _WIN64
    return KnownFolder(CSIDL_PROGRAM_FILESX86);
#else
    return KnownFolder(CSIDL_PROGRAM_FILES);
#endif
}

std::wstring Win32SystemInfo::ProfilesDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    // Each try that fails for lack of room grows the buffer to the reported size plus one; after
    // three tries the result is empty.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = static_cast<DWORD>(buffer.size());
        if (::GetProfilesDirectoryW(buffer.data(), &size)) {
            buffer.resize(static_cast<std::size_t>(::lstrlenW(buffer.c_str())));
            return buffer;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        buffer.resize(size + 1);
    }
    return {};
}

std::wstring Win32SystemInfo::TempDirectory() {
    return FetchString([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
}

platform::PlainVersion Win32SystemInfo::GetVersion() {
    const DWORD version = ::GetVersion();
    // The low word holds the major version in its low byte and the minor version in its high byte.
    return {LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version))};
}

std::optional<platform::VersionRecord> Win32SystemInfo::GetVersionEx() {
    OSVERSIONINFOEXW info{};
    // The size names the extended record, so the call also fills the service pack, suite mask and
    // product type that are copied below.
    info.dwOSVersionInfoSize = sizeof(info);
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return std::nullopt;
    platform::VersionRecord record;
    record.major = info.dwMajorVersion;
    record.minor = info.dwMinorVersion;
    record.build = info.dwBuildNumber;
    record.platformId = info.dwPlatformId;
    record.servicePackMajor = info.wServicePackMajor;
    record.suiteMask = info.wSuiteMask;
    record.productType = info.wProductType;
    return record;
}

std::optional<std::uint16_t> Win32SystemInfo::NativeProcessorArchitecture() {
    // Windows before XP lacks the function, so it is looked up rather than linked.
    using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return std::nullopt;
    const FARPROC proc = ::GetProcAddress(kernel32, "GetNativeSystemInfo");
    if (proc == nullptr) return std::nullopt;
    const auto getNativeSystemInfo =
        reinterpret_cast<GetNativeSystemInfoFn>(reinterpret_cast<void*>(proc));
    SYSTEM_INFO info{};
    getNativeSystemInfo(&info);
    // This is the processor of Windows itself, which differs from that of the process when a
    // 32-bit build runs on 64-bit Windows.
    return info.wProcessorArchitecture;
}

std::uint16_t Win32SystemInfo::SystemDefaultLangId() {
    return ::GetSystemDefaultLangID();
}

std::wstring Win32SystemInfo::ComputerName() {
    std::wstring buffer(MAX_COMPUTERNAME_LENGTH + 1, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!::GetComputerNameW(buffer.data(), &size)) return {};
    // On success, size holds the name's length without the terminating zero.
    buffer.resize(size);
    return buffer;
}

std::wstring Win32SystemInfo::UserName() {
    std::wstring buffer(257, L'\0');  // UNLEN + 1
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!::GetUserNameW(buffer.data(), &size)) return {};
    buffer.resize(size > 0 ? size - 1 : 0);  // the count includes the terminating zero
    return buffer;
}

std::wstring Win32SystemInfo::ModulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut off, so the buffer doubles from
        // 260 to 520 to 1040 characters until the path fits.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);  // cut off: try a larger buffer
    }
}

std::vector<std::wstring> Win32SystemInfo::Arguments() {
    std::vector<std::wstring> arguments = SplitCommandLine(::GetCommandLineW());
    if (!arguments.empty()) arguments.erase(arguments.begin());  // the program itself
    return arguments;
}

std::uint32_t Win32SystemInfo::LastError() {
    return ::GetLastError();
}

void Win32SystemInfo::SetLastError(std::uint32_t code) {
    ::SetLastError(code);
}

std::wstring Win32SystemInfo::SystemMessage(std::uint32_t code) {
    // Receives the buffer that FormatMessageW allocates because of FORMAT_MESSAGE_ALLOCATE_BUFFER;
    // the call is given the address of its pointer.
    LocalMemory<wchar_t*> text;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length = ::FormatMessageW(flags, nullptr, code, 0,
                                          reinterpret_cast<wchar_t*>(text.Receive()), 0, nullptr);
    if (length == 0 || !text) return {};
    std::wstring message(text.Get(), length);
    // Trailing CR and LF characters of the system text are stripped.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n'))
        message.pop_back();
    return message;
}

std::string Win32SystemInfo::ToSystemCodePage(const std::wstring& text) {
    if (text.empty()) return {};
    const int units = static_cast<int>(text.size());
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    // A failed measurement returns an empty string rather than attempting a zero-sized conversion.
    if (size <= 0) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), units, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring Win32SystemInfo::FromSystemCodePage(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int count = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
    if (size <= 0) return {};
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, text.data(), size);
    return text;
}

// Tests the byte against the lead-byte ranges of the system's ANSI code page.
bool Win32SystemInfo::IsDbcsLeadByte(unsigned char byte) {
    return ::IsDBCSLeadByte(byte) != FALSE;
}

}  // namespace dovani::win32

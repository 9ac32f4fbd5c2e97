/*
 * Implements the file system interface for the installer with Win32 calls. Most methods map onto
 * one call and return its success. CreateDirectories climbs towards the root and builds the
 * missing folders back down. Reads and writes go in chunks of at most 1 MiB. CurrentDirectory and
 * FullPathName use FetchString for buffers of unknown size.
 */
#include "platform/win32/Win32FileSystem.h"

#include "platform/win32/Handles.h"
#include "platform/win32/WideBuffer.h"

// after the Windows headers
#include <winver.h>

#include <algorithm>

namespace dovani::win32 {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> AttributeData(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data;
}

// Example: high 1 and low 2 give 0x0000000100000002.
std::uint64_t Combine(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | low;
}

// The parent of a folder path, or empty at a root (C:, \\server\share) or for a bare name.
std::wstring ParentFolder(const std::wstring& path) {
    // Example: C:\a\b gives C:\a, and C:\a gives C:. A name with no separator gives empty.
    const auto slash = std::find_if(path.rbegin(), path.rend(), IsSeparator);
    if (slash == path.rend()) return {};
    std::wstring parent(path.begin(), slash.base() - 1);
    while (!parent.empty() && IsSeparator(parent.back())) parent.pop_back();
    return parent;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Each write is capped at 1 MiB so the count fits a DWORD whatever the total size.
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
        done += written;
    }
    return true;
}

}  // namespace

// Both this and DirectoryExists are false when the attributes cannot be read, whatever the reason.
bool Win32FileSystem::FileExists(const std::wstring& path) {
    const auto attributes = Attributes(path);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::DirectoryExists(const std::wstring& path) {
    const auto attributes = Attributes(path);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint32_t> Win32FileSystem::Attributes(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

bool Win32FileSystem::SetAttributes(const std::wstring& path, std::uint32_t attributes) {
    return ::SetFileAttributesW(path.c_str(), attributes) != FALSE;
}

bool Win32FileSystem::DeleteFile(const std::wstring& path) {
    return ::DeleteFileW(path.c_str()) != FALSE;
}

bool Win32FileSystem::RemoveDirectory(const std::wstring& path) {
    return ::RemoveDirectoryW(path.c_str()) != FALSE;
}

bool Win32FileSystem::CopyFile(const std::wstring& source, const std::wstring& dest,
                               bool failIfExists) {
    return ::CopyFileW(source.c_str(), dest.c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

bool Win32FileSystem::MoveFile(const std::wstring& source, const std::wstring& dest) {
    // A checked download is renamed over an older copy, possibly on another volume.
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;
    return ::MoveFileExW(source.c_str(), dest.c_str(), flags) != FALSE;
}

bool Win32FileSystem::CreateDirectories(const std::wstring& path) {
    std::wstring folder = path;
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
    if (folder.empty()) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (DirectoryExists(folder)) return true;
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return true;
    if (::GetLastError() == ERROR_PATH_NOT_FOUND) {
        const std::wstring parent = ParentFolder(folder);
        // An empty parent, or one equal to the folder, means the root was reached and the
        // recursion stops.
        if (parent.empty() || parent == folder || !CreateDirectories(parent)) return false;
        if (::CreateDirectoryW(folder.c_str(), nullptr)) return true;
    }
    // Another program may have created it meanwhile; a file of that name keeps the error.
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS && DirectoryExists(folder)) return true;
    ::SetLastError(error);
    return false;
}

// Returns SHFileOperationW's result, 0 on success. The flags suppress both progress and
// confirmation.
int Win32FileSystem::ShellDelete(const std::wstring& path) {
    // The shell takes a list of paths ended by two zeros. The classic buffer holds 261 units; a
    // longer path gets a buffer of its own size rather than being refused.
    std::wstring list(std::max<std::size_t>(MAX_PATH + 1, path.size() + 2), L'\0');
    // The rest of the buffer stays zero, giving the double terminator. A 300-unit path gets a
    // 302-unit buffer.
    std::copy(path.begin(), path.end(), list.begin());
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.pTo = nullptr;
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    return ::SHFileOperationW(&operation);
}

// Names only, without the folder. No match or a bad pattern gives an empty list, and the entries .
// and .. are never included.
std::vector<std::wstring> Win32FileSystem::List(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    const FindHandle find(::FindFirstFileW(pattern.c_str(), &data));
    if (!find) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(find.Get(), &data));
    return names;
}

std::optional<std::string> Win32FileSystem::ReadBytes(const std::wstring& path) {
    // Sharing read and write lets a file that another program has open still be read.
    const UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size)) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD read = 0;
        if (!::ReadFile(file.Get(), bytes.data() + done, chunk, &read, nullptr))
            return std::nullopt;
        if (read == 0) break;  // the file shrank while it was read
        done += read;
    }
    // A file that shrank keeps only the bytes read. An empty file gives an empty string, not
    // nothing.
    bytes.resize(done);
    return bytes;
}

bool Win32FileSystem::WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file, and sharing 0 keeps others out until the handle
    // closes.
    const UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && WriteAll(file.Get(), bytes);
}

std::optional<platform::FileTime> Win32FileSystem::LastWriteTime(const std::wstring& path) {
    const auto data = AttributeData(path);
    if (!data) return std::nullopt;
    return Combine(data->ftLastWriteTime.dwHighDateTime, data->ftLastWriteTime.dwLowDateTime);
}

bool Win32FileSystem::SetLastWriteTime(const std::wstring& path, platform::FileTime time) {
    // Backup semantics lets the same call stamp a folder.
    const UniqueHandle file(::CreateFileW(
        path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return false;
    // The 64-bit time is split back into the low and high halves that Combine joined.
    FILETIME written{static_cast<DWORD>(time & 0xFFFFFFFFu), static_cast<DWORD>(time >> 32)};
    return ::SetFileTime(file.Get(), nullptr, nullptr, &written) != FALSE;
}

std::optional<std::uint64_t> Win32FileSystem::FileSize(const std::wstring& path) {
    const auto data = AttributeData(path);
    if (!data) return std::nullopt;
    return Combine(data->nFileSizeHigh, data->nFileSizeLow);
}

std::optional<platform::FileVersion> Win32FileSystem::VersionResource(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::string block(size, '\0');
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::nullopt;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\", &value, &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        ::SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    // The major and minor parts come from the high and low words of the MS value, and the build
    // and revision from the LS value. Example: MS 0x00050002 gives 5.2.
    return platform::FileVersion{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                                 HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

platform::DriveType Win32FileSystem::GetDriveType(const std::wstring& root) {
    // The number GetDriveTypeW returns is cast straight to the enum.
    return static_cast<platform::DriveType>(::GetDriveTypeW(root.c_str()));
}

std::wstring Win32FileSystem::CurrentDirectory() {
    return FetchString(
        [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
}

bool Win32FileSystem::SetCurrentDirectory(const std::wstring& path) {
    return ::SetCurrentDirectoryW(path.c_str()) != 0;
}

// The path is first made absolute, then short 8.3 parts are expanded to long names.
// GetLongPathNameW needs the path to exist, so a missing path gives an empty string.
std::wstring Win32FileSystem::FullPathName(const std::wstring& path) {
    if (path.empty()) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    const std::wstring full = FetchString([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr);
    });
    if (full.empty()) return {};
    return FetchString([&](wchar_t* buffer, DWORD size) {
        return ::GetLongPathNameW(full.c_str(), buffer, size);
    });
}

}  // namespace dovani::win32

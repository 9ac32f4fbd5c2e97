/*
 * Writes a plain-text support log for one run and prunes older logs. Open creates the log's
 * folder, replaces any file already at the path and starts it with the UTF-8 byte order mark.
 * WriteLine then appends each line as UTF-8 ending in CR LF, through the one handle held in file_.
 * CommonDataFolder and Now supply the all-users data folder and the local clock time.
 * RemoveOldLogs deletes the surplus logs that match a prefix in a folder.
 */
#include "platform/win32/Win32SupportLog.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dovani::win32 {

namespace {

// Measures the UTF-8 length first, then converts into a string of exactly that size; an empty
// input returns empty without calling the system.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    return bytes;
}

std::vector<std::wstring> FileNames(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    FindHandle find(::FindFirstFileW(pattern.c_str(), &found));
    if (!find) return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(find.Get(), &found));
    return names;
}

}  // namespace

std::wstring Win32SupportLog::CommonDataFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                  buffer.data()))) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(::lstrlenW(buffer.c_str())));
    return buffer;
}

platform::LocalTime Win32SupportLog::Now() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

bool Win32SupportLog::Open(const std::wstring& path) {
    // Closing the old handle first means a failed open leaves no handle, so WriteLine then writes
    // nothing.
    file_.Reset();
    const auto slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) {
        const std::wstring folder = path.substr(0, slash);
        const int created = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS &&
            created != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    // Others may read the log while the run goes on (a technician with Notepad).
    file_.Reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return false;
    WriteBytes("\xEF\xBB\xBF");
    return true;
}

void Win32SupportLog::WriteLine(const std::wstring& line) {
    if (!file_) return;
    WriteBytes(Utf8(line) + "\r\n");
}

void Win32SupportLog::WriteBytes(const std::string& bytes) {
    DWORD written = 0;
    ::WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Win32SupportLog::RemoveOldLogs(const std::wstring& folder, const std::wstring& prefix,
                                    std::size_t keep) {
    std::vector<std::wstring> names = FileNames(folder + prefix + L"*.log");
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return ::lstrcmpiW(a.c_str(), b.c_str()) < 0;
    });
    // Keeps the last `keep` names in case-insensitive order and deletes the rest; for example,
    // seven logs with keep 5 lose the first two. The folder must end with a separator, because it
    // is joined straight to the pattern and to each name.
    if (names.size() <= keep) return;
    names.resize(names.size() - keep);
    for (const auto& name : names) ::DeleteFileW((folder + name).c_str());
}

}  // namespace dovani::win32

/*
 * Reads and writes INI-style profile files through the system's profile-string calls. Both reads
 * go through ReadProfile, which retries with a buffer four times larger until the result fits or
 * the buffer reaches 2^24 characters. Key names come back as one zero-separated list and are split
 * into a vector.
 */
#include "platform/win32/Win32ProfileFiles.h"

#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

namespace {

// GetPrivateProfileStringW gives back size - 1 (one name or value) or size - 2 (a list of names)
// when the buffer was too small; it is then read again into a larger one.
template <typename Read>
std::wstring ReadProfile(DWORD truncatedShortfall, Read read) {
    std::wstring buffer(1024, L'\0');
    for (;;) {
        const auto size = static_cast<DWORD>(buffer.size());
        const DWORD length = read(buffer.data(), size);
        // Example: with size 1024, a value that was cut short returns 1023, and 1023 + 1 is not
        // below 1024, so the buffer grows to 4096. A 1000-character value returns 1000, and 1001 <
        // 1024, so it is kept. Once the buffer holds 16,777,216 characters, whatever was read is
        // returned, even if it was cut short.
        if (length + truncatedShortfall < size || size >= (1u << 24)) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(buffer.size() * 4, L'\0');
    }
}

}  // namespace

std::vector<std::wstring> Win32ProfileFiles::ReadKeyNames(const std::wstring& file,
                                                          const std::wstring& section) {
    // With no key name, the call lists every key of the section, each followed by a zero.
    const std::wstring list = ReadProfile(2, [&](wchar_t* buffer, DWORD size) {
        return ::GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer, size,
                                          file.c_str());
    });
    std::vector<std::wstring> names;
    for (std::size_t start = 0; start < list.size();) {
        const auto end = list.find(L'\0', start);
        const auto stop = end == std::wstring::npos ? list.size() : end;
        // Empty pieces are skipped, so a trailing zero adds no name.
        if (stop > start) names.push_back(list.substr(start, stop - start));
        start = stop + 1;
    }
    return names;
}

std::wstring Win32ProfileFiles::ReadString(const std::wstring& file, const std::wstring& section,
                                           const std::wstring& key,
                                           const std::wstring& defaultValue) {
    return ReadProfile(1, [&](wchar_t* buffer, DWORD size) {
        return ::GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(),
                                          buffer, size, file.c_str());
    });
}

bool Win32ProfileFiles::WriteString(const std::wstring& file, const std::wstring& section,
                                    const std::wstring& key, const std::wstring& value) {
    return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(),
                                        file.c_str()) != FALSE;
}

}  // namespace dovani::win32

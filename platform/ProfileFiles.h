#pragma once

#include <string>
#include <vector>

namespace dovani::platform {

// Profile (INI) files as Windows reads and writes them: section and key names compare without
// regard to case, blanks around keys and values and a pair of quotes around a value are dropped,
// lines starting with ";" are comments, and the first of two equal sections or keys wins.
class ProfileFiles {
  public:
    virtual ~ProfileFiles() = default;

    // The key names of a section in the order of the file; empty when the file or the section is
    // missing.
    virtual std::vector<std::wstring> ReadKeyNames(const std::wstring& file,
                                                   const std::wstring& section) = 0;
    // The value of a key; `defaultValue` only when the key is missing (an empty value stays empty).
    virtual std::wstring ReadString(const std::wstring& file, const std::wstring& section,
                                    const std::wstring& key, const std::wstring& defaultValue) = 0;
    // Sets a key, adding the section, the key or the file as needed; false (with the last-error
    // code set) when the file cannot be written.
    virtual bool WriteString(const std::wstring& file, const std::wstring& section,
                             const std::wstring& key, const std::wstring& value) = 0;
};

}  // namespace dovani::platform

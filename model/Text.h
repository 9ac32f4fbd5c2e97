#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace dovani::model {

// Fills each "%s" of a fixed format with the next argument, in order.
std::wstring Format(const std::wstring& format, std::initializer_list<std::wstring> args);

// A folder path ends in a backslash so that a file name can be appended directly.
std::wstring IncludeBackslash(const std::wstring& path);

// Decimal integer; empty, too long (10 characters or more) or malformed text gives 0.
int ParseInteger(const std::wstring& text);

std::wstring LowerCase(const std::wstring& text);
bool Contains(const std::wstring& text, const std::wstring& part);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
// The part after the last backslash.
std::wstring ExtractFileName(const std::wstring& path);
// The part up to and including the last backslash.
std::wstring ExtractFilePath(const std::wstring& path);

// The text without the blanks and control characters at either end.
std::wstring Trim(const std::wstring& text);
// The text up to its first line break.
std::wstring FirstLine(const std::wstring& text);
// The pieces of a text between separators, in order; an empty text has none.
std::vector<std::wstring> SplitText(const std::wstring& text, wchar_t separator);

}  // namespace dovani::model

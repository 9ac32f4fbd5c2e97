/*
 * Small wide-string helpers for the model. They fill "%s" placeholders, parse short decimal
 * integers, lower-case and compare ASCII letters, split Windows paths at a backslash or colon, and
 * trim or split text. Each function stands alone and returns a new value, leaving its input
 * untouched.
 */
#include "model/Text.h"

#include <algorithm>
#include <cwctype>

namespace dovani::model {

std::wstring Format(const std::wstring& format, std::initializer_list<std::wstring> args) {
    std::wstring out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A "%s" with no argument left is copied as it is, and surplus arguments are dropped; e.g.
        // Format(L"%s-%s", {L"a"}) gives "a-%s".
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's' &&
            next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::wstring IncludeBackslash(const std::wstring& path) {
    if (path.empty() || path.back() == L'\\') return path;
    return path + L'\\';
}

int ParseInteger(const std::wstring& text) {
    // Text of ten or more characters, sign included, becomes "0", so at most nine digits are
    // summed and the result always fits in an int; e.g. "-999999999" has ten characters and gives
    // 0. Empty text also becomes "0", so t[0] always exists.
    std::wstring t = (text.empty() || text.size() >= 10) ? L"0" : text;
    std::size_t i = 0;
    bool negative = false;
    if (t[0] == L'-' || t[0] == L'+') {
        negative = t[0] == L'-';
        i = 1;
    }
    // A lone sign has no digits and gives 0.
    if (i >= t.size()) return 0;
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return 0;
        value = value * 10 + (t[i] - L'0');
    }
    return static_cast<int>(negative ? -value : value);
}

std::wstring LowerCase(const std::wstring& text) {
    std::wstring out = text;
    for (auto& ch : out) {
        // Only ASCII letters are folded, so EqualsNoCase ignores case for ASCII letters only.
        if (ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + L'a');
    }
    return out;
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    return LowerCase(a) == LowerCase(b);
}

std::wstring ExtractFileName(const std::wstring& path) {
    // A colon also ends the folder part, so "C:file" splits into "C:" and "file".
    const auto pos = path.find_last_of(L"\\:");
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring ExtractFilePath(const std::wstring& path) {
    const auto pos = path.find_last_of(L"\\:");
    return pos == std::wstring::npos ? std::wstring{} : path.substr(0, pos + 1);
}

std::wstring Trim(const std::wstring& text) {
    // Every character at or below the space code, control characters included, counts as blank.
    auto blank = [](wchar_t ch) { return ch <= L' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::wstring(first, last) : std::wstring{};
}

std::wstring FirstLine(const std::wstring& text) {
    return text.substr(0, text.find_first_of(L"\r\n"));
}

std::vector<std::wstring> SplitText(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        // When no separator remains, end is npos and the length end - start runs to the text's
        // end. Adjacent or trailing separators give empty pieces: "a,,b," gives "a", "", "b", "".
        pieces.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos) return pieces;
        start = end + 1;
    }
}

}  // namespace dovani::model

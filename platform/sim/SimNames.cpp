/*
 * Name and path helpers for the simulated PC. MatchesPattern and SameName fold both sides to lower
 * case first, and MatchesPattern then hands them to the recursive matcher MatchFrom. ParsePath
 * makes a path absolute against the current directory, then walks it name by name, flushing each
 * name to resolve dots. SplitKey breaks registry key paths at backslashes.
 */
#include "platform/sim/SimNames.h"

#include <cwctype>

namespace dovani::sim {

namespace {

bool IsSeparator(wchar_t ch) {
    return ch == L'\\' || ch == L'/';
}

bool HasDrive(const std::wstring& path) {
    return path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0]);
}

// Returns whether name from index n matches pattern from index p. A star tries every split, from
// an empty one up to the rest of the name: for "a*c" against "abbc" the star takes "", then "b",
// then "bb", and only the last lets "c" meet the end.
bool MatchFrom(const std::wstring& name, std::size_t n, const std::wstring& pattern,
               std::size_t p) {
    while (p < pattern.size()) {
        if (pattern[p] == L'*') {
            for (std::size_t k = n; k <= name.size(); ++k) {
                if (MatchFrom(name, k, pattern, p + 1)) return true;
            }
            return false;
        }
        if (n >= name.size()) return false;
        if (pattern[p] != L'?' && pattern[p] != name[n]) return false;
        ++n;
        ++p;
    }
    return n == name.size();
}

}  // namespace

std::wstring FoldCase(const std::wstring& name) {
    std::wstring out = name;
    for (auto& ch : out) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return out;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return FoldCase(a) == FoldCase(b);
}

bool MatchesPattern(const std::wstring& name, const std::wstring& pattern) {
    const std::wstring folded = FoldCase(pattern);
    // Shortcut for the two catch-all patterns. The matcher alone would need a literal dot for
    // "*.*", so "abc" would fail without this line.
    if (folded == L"*.*" || folded == L"*") return true;
    return MatchFrom(FoldCase(name), 0, folded, 0);
}

std::optional<ParsedPath> ParsePath(const std::wstring& path,
                                    const std::wstring& currentDirectory) {
    if (path.empty() || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])))
        return {};
    std::wstring full = path;
    if (!HasDrive(path)) {
        if (!HasDrive(currentDirectory)) return {};
        // A rooted path takes only the drive of currentDirectory: with "D:\Work", "\x" becomes
        // "D:\x" and the relative "y" becomes "D:\Work\y".
        full = IsSeparator(path[0]) ? currentDirectory.substr(0, 2) + path
                                    : currentDirectory + L"\\" + path;
    }
    ParsedPath parsed;
    parsed.drive = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(full[0])));
    std::wstring name;
    auto flush = [&]() -> bool {
        if (name.empty() || name == L".") {
        } else if (name == L"..") {
            if (parsed.names.empty()) return false;
            parsed.names.pop_back();
        } else {
            // Windows ignores the dots and blanks at the end of a name.
            while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
            if (!name.empty()) parsed.names.push_back(name);
        }
        name.clear();
        return true;
    };
    // Starts after the drive letter and colon. A separator right there gives an empty name, which
    // flush skips.
    for (std::size_t i = 2; i < full.size(); ++i) {
        if (!IsSeparator(full[i])) {
            name += full[i];
        } else if (!flush()) {
            return {};
        }
    }
    if (!flush()) return {};
    return parsed;
}

std::vector<std::wstring> SplitKey(const std::wstring& key) {
    std::vector<std::wstring> names;
    std::wstring name;
    for (wchar_t ch : key) {
        if (ch == L'\\') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += ch;
        }
    }
    if (!name.empty()) names.push_back(name);
    return names;
}

}  // namespace dovani::sim

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dovani::sim {

// Windows compares file, folder, registry key and value names without regard to letter case.
std::wstring FoldCase(const std::wstring& name);
bool SameName(const std::wstring& a, const std::wstring& b);

// FindFirstFileW-style match of one name against a pattern with * and ?; "*.*" matches every name.
bool MatchesPattern(const std::wstring& name, const std::wstring& pattern);

// An absolute Windows path taken apart: the upper-case drive letter and its names, with "." and
// ".." resolved, the dots and blanks at a name's end dropped, and empty names dropped. "/"
// separates like "\".
struct ParsedPath {
    wchar_t drive = 0;
    std::vector<std::wstring> names;
};

// A relative path is taken from currentDirectory. Empty when the path is empty, has no drive
// (UNC, "\\server\share") or climbs above its root.
std::optional<ParsedPath> ParsePath(const std::wstring& path, const std::wstring& currentDirectory);

// Splits a registry key path at its backslashes, dropping empty names.
std::vector<std::wstring> SplitKey(const std::wstring& key);

}  // namespace dovani::sim

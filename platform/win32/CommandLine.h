#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dovani::win32 {

// Splits a command line the way this program's callers write it: blanks (any character up to the
// space) separate arguments, double quotes group blanks into one and are dropped, and a backslash
// is an ordinary character. So the uninstall entry's `/uninstall "D:\DovaniPOS\DovoRAR\" Shop`
// gives the folder with its trailing backslash, which the C runtime's rules (a backslash before a
// quote escapes it) would run into the next argument. The first element is the program itself.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

}  // namespace dovani::win32

/*
 * Splits a command line into arguments. SkipToArgument moves past blanks and empty quote pairs.
 * SplitCommandLine then collects characters up to the next unquoted blank, toggling the quoted
 * state at each double quote and dropping the quote itself.
 */
#include "platform/win32/CommandLine.h"

namespace dovani::win32 {

namespace {

bool IsBlank(wchar_t c) {
    // Every character up to and including the space counts as a blank, so tabs and control
    // characters also separate arguments.
    return c <= L' ';
}

// Skips blanks and empty quoted pairs, which stand for no argument at all.
std::size_t SkipToArgument(std::wstring_view line, std::size_t at) {
    for (;;) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        // substr clamps at the end, so at the end of the line the comparison sees an empty view
        // and returns.
        if (line.substr(at, 2) != L"\"\"") return at;
        at += 2;
    }
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    std::vector<std::wstring> arguments;
    std::size_t at = SkipToArgument(commandLine, 0);
    while (at < commandLine.size()) {
        std::wstring argument;
        bool quoted = false;
        // For example, a"b c"d becomes the single argument ab cd; an unclosed quote runs to the
        // end of the line.
        for (; at < commandLine.size() && (quoted || !IsBlank(commandLine[at])); ++at) {
            if (commandLine[at] == L'"') {
                quoted = !quoted;
            } else {
                argument += commandLine[at];
            }
        }
        arguments.push_back(std::move(argument));
        // Because empty quote pairs are skipped here, an argument written as "" produces no
        // element at all.
        at = SkipToArgument(commandLine, at);
    }
    return arguments;
}

}  // namespace dovani::win32

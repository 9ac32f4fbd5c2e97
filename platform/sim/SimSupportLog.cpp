/*
 * Implements the support log on the simulated file system and the UTF-8 conversion it writes with.
 * Open creates the folder and a file holding only the byte order mark; each WriteLine rereads the
 * file and writes it back with the line appended. Every line also goes to a process-wide list
 * shared by all instances, which tests read through EveryLine.
 */
#include "platform/sim/SimSupportLog.h"

#include <algorithm>

namespace dovani::sim {

namespace {

// A function-local static, so it exists before first use and collects lines from every
// SimSupportLog in the process.
std::vector<std::wstring>& Witness() {
    static std::vector<std::wstring> lines;
    return lines;
}

// Folds only ASCII letters; it serves as the sort key for log names.
std::wstring Lower(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

// Standard UTF-8 lengths: one byte below 0x80, two below 0x800, three below 0x10000, four above.
void AppendCodePoint(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

// Joins a high and a following low surrogate into one code point: D83D DE00 gives 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600, written as four bytes. A surrogate without its partner is encoded on
// its own as three bytes.
std::string ToUtf8(const std::wstring& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto code = static_cast<char32_t>(text[i]);
        const bool highSurrogate = code >= 0xD800 && code < 0xDC00;
        if (highSurrogate && i + 1 < text.size()) {
            const auto low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendCodePoint(out, code);
    }
    return out;
}

const std::vector<std::wstring>& SimSupportLog::EveryLine() {
    return Witness();
}

bool SimSupportLog::Open(const std::wstring& path) {
    const auto slash = path.rfind(L'\\');
    // A path without a backslash is written as given, with no folder created.
    if (slash != std::wstring::npos && !files_.CreateDirectories(path.substr(0, slash))) {
        return false;
    }
    // Replaces any existing file, so each Open starts a fresh log with only the byte order mark.
    if (!files_.WriteBytes(path, "\xEF\xBB\xBF")) return false;
    path_ = path;
    lines_.clear();
    return true;
}

void SimSupportLog::WriteLine(const std::wstring& line) {
    // Lines before a successful Open are dropped and also miss the shared list.
    if (path_.empty()) return;
    lines_.push_back(line);
    Witness().push_back(line);
    auto bytes = files_.ReadBytes(path_).value_or(std::string{});
    // A missing file reads as empty, so the line is written without a byte order mark; each line
    // ends with CR LF.
    files_.WriteBytes(path_, bytes + ToUtf8(line) + "\r\n");
}

void SimSupportLog::RemoveOldLogs(const std::wstring& folder, const std::wstring& prefix,
                                  std::size_t keep) {
    // The folder is joined directly to the pattern and to each name, so it must end with a
    // backslash.
    std::vector<std::wstring> names = files_.List(folder + prefix + L"*.log");
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return Lower(a) < Lower(b); });
    if (names.size() <= keep) return;
    // Names sort case-insensitively and the last `keep` stay; with five logs and keep 3, the first
    // two are deleted.
    names.resize(names.size() - keep);
    for (const auto& name : names) files_.DeleteFile(folder + name);
}

}  // namespace dovani::sim

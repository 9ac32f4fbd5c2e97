/*
 * Reads and writes INI-style profile files held in the simulated file system. Load picks the
 * encoding from a leading mark, falling back to the system code page, and splits the text into
 * lines. The readers and WriteString then find the first section whose name matches case-blind,
 * and the key lines within it. WriteString edits the lines in place, and Store writes them back in
 * the encoding they were loaded with.
 */
#include "platform/sim/SimProfileFiles.h"

#include "platform/sim/SimNames.h"

namespace dovani::sim {

namespace {

const std::string kUtf16Mark = "\xFF\xFE";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// Trims only blanks and tabs; a line made of nothing but them becomes empty.
std::wstring Trim(const std::wstring& text) {
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    const auto last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// A header is any trimmed line starting with "[". Its name runs to the first "]" or to the line's
// end, so both "[ Setup ] ;x" and "[Setup" give "Setup".
std::optional<std::wstring> SectionName(const std::wstring& line) {
    const std::wstring trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != L'[') return std::nullopt;
    const auto close = trimmed.find(L']');
    return Trim(trimmed.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
}

struct KeyLine {
    std::wstring name;
    std::optional<std::wstring> value;  // empty: the line has no "="
};

// Strips one pair of matching quotes, single or double. A value like 'a" keeps both quotes because
// they differ, and a lone quote stays.
std::wstring Unquote(const std::wstring& value) {
    if (value.size() > 1 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Blank lines, lines starting with ";" and headers are not keys. A line without "=" gives a name
// with no value.
std::optional<KeyLine> KeyOf(const std::wstring& line) {
    const std::wstring trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == L';' || trimmed.front() == L'[') return std::nullopt;
    const auto equals = trimmed.find(L'=');
    if (equals == std::wstring::npos) return KeyLine{trimmed, std::nullopt};
    return KeyLine{Trim(trimmed.substr(0, equals)), Unquote(Trim(trimmed.substr(equals + 1)))};
}

// The lines of the first section of that name: [begin, end) after its header.
struct SectionLines {
    std::size_t header;
    std::size_t end;
};

// The section runs until the next header or the end of the file. Later sections with the same name
// are never looked at.
std::optional<SectionLines> FindSection(const std::vector<std::wstring>& lines,
                                        const std::wstring& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (!name || !SameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end])) ++end;
        return SectionLines{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::wstring>& lines, SectionLines section,
                                   const std::wstring& key) {
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        const auto line = KeyOf(lines[i]);
        if (line && SameName(line->name, key)) return i;
    }
    return std::nullopt;
}

std::wstring DecodeUtf8(const std::string& bytes) {
    std::wstring text;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The sequence length comes from the lead byte alone: below 0x80 it is one byte, from 0xF0
        // four, from 0xE0 three, and otherwise two.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and 0x07
        // for four.
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < bytes.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        // Code points above 0xFFFF become a surrogate pair. For 0x1F600, subtracting 0x10000
        // leaves 0xF600, which gives 0xD83D and 0xDE00.
        if (code > 0xFFFF) {
            code -= 0x10000;
            text.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
            text.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
        } else {
            text.push_back(static_cast<wchar_t>(code));
        }
        i += static_cast<std::size_t>(length);
    }
    return text;
}

std::string EncodeUtf8(const std::wstring& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = static_cast<char16_t>(text[i]);
        // Joins a high surrogate with the next unit, so 0xD83D 0xDE00 turns back into 0x1F600 and
        // is written as four bytes.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
        }
        if (code < 0x80) {
            bytes.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return bytes;
}

std::wstring DecodeUtf16(const std::string& bytes) {
    std::wstring text;
    // Reads two bytes per unit, low byte first; an odd trailing byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

std::string EncodeUtf16(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

// Splits at LF and drops one CR before it. A final line ending adds no empty line, while empty
// lines in between are kept.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::optional<SimProfileFiles::Text> SimProfileFiles::Load(const std::wstring& file) {
    // A missing file and an unreadable one both give nullopt. Readers then answer with their
    // defaults, and WriteString starts from an empty text.
    const auto bytes = files_.FileExists(file) ? files_.ReadBytes(file) : std::nullopt;
    if (!bytes) return std::nullopt;
    Text text;
    std::wstring decoded;
    // rfind at position 0 only tests whether the bytes begin with the mark, and the mark is cut
    // off before decoding.
    if (bytes->rfind(kUtf16Mark, 0) == 0) {
        text.encoding = Encoding::Utf16;
        decoded = DecodeUtf16(bytes->substr(kUtf16Mark.size()));
    } else if (bytes->rfind(kUtf8Mark, 0) == 0) {
        text.encoding = Encoding::Utf8;
        decoded = DecodeUtf8(bytes->substr(kUtf8Mark.size()));
    } else {
        decoded = system_.FromSystemCodePage(*bytes);
    }
    text.lines = SplitLines(decoded);
    return text;
}

bool SimProfileFiles::Store(const std::wstring& file, const Text& text) {
    std::wstring joined;
    // Every line, the last one included, gets CR LF, so a file loaded without a final line ending
    // gains one.
    for (const auto& line : text.lines) joined += line + L"\r\n";
    switch (text.encoding) {
        case Encoding::Utf16:
            return files_.WriteBytes(file, kUtf16Mark + EncodeUtf16(joined));
        case Encoding::Utf8:
            return files_.WriteBytes(file, kUtf8Mark + EncodeUtf8(joined));
        case Encoding::CodePage:
            break;
    }
    return files_.WriteBytes(file, system_.ToSystemCodePage(joined));
}

std::vector<std::wstring> SimProfileFiles::ReadKeyNames(const std::wstring& file,
                                                        const std::wstring& section) {
    const auto text = Load(file);
    const auto lines = text ? FindSection(text->lines, section) : std::nullopt;
    std::vector<std::wstring> names;
    if (!lines) return names;
    for (std::size_t i = lines->header + 1; i < lines->end; ++i) {
        if (const auto key = KeyOf(text->lines[i])) names.push_back(key->name);
    }
    return names;
}

std::wstring SimProfileFiles::ReadString(const std::wstring& file, const std::wstring& section,
                                         const std::wstring& key,
                                         const std::wstring& defaultValue) {
    const auto text = Load(file);
    const auto lines = text ? FindSection(text->lines, section) : std::nullopt;
    const auto index = lines ? FindKey(text->lines, *lines, key) : std::nullopt;
    if (!index) return defaultValue;
    // A key line without "=" also yields the default, while "key=" yields an empty string.
    return KeyOf(text->lines[*index])->value.value_or(defaultValue);
}

bool SimProfileFiles::WriteString(const std::wstring& file, const std::wstring& section,
                                  const std::wstring& key, const std::wstring& value) {
    Text text = Load(file).value_or(Text{});
    auto& lines = text.lines;
    const auto found = FindSection(lines, section);
    if (!found) {
        // A blank line separates the new section from the text before it; an empty file gets no
        // blank line.
        if (!lines.empty()) lines.emplace_back();
        lines.push_back(L"[" + section + L"]");
        lines.push_back(key + L"=" + value);
        return Store(file, text);
    }
    if (const auto index = FindKey(lines, *found, key)) {
        // Keeps the key name as the file spelled it, and replaces the whole old value, quotes
        // included.
        lines[*index] = KeyOf(lines[*index])->name + L"=" + value;
        return Store(file, text);
    }
    // A new key goes after the section's last line that is not blank.
    std::size_t at = found->end;
    while (at > found->header + 1 && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), key + L"=" + value);
    return Store(file, text);
}

}  // namespace dovani::sim

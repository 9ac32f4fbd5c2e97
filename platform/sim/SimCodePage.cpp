/*
 * Converts between wide strings and Windows code pages through iconv, which knows a code page by
 * the name "CP" followed by its number. A Converter owns one iconv handle. Its Run loop converts
 * the whole input into a 256-byte buffer, refilling it as needed, and steps over any input it
 * cannot convert. EncodeCodePage steps over one wchar_t and writes "?"; DecodeCodePage steps over
 * one byte and writes a wide '?'. Lead-byte tests use fixed byte ranges for each code page,
 * without iconv.
 */
#include "platform/sim/SimCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace dovani::sim {

namespace {

// One iconv conversion, closed when it goes out of scope.
class Converter {
  public:
    Converter(const std::string& to, const std::string& from)
        : handle_(iconv_open(to.c_str(), from.c_str())) {
        // iconv_open reports an unknown encoding name by returning (iconv_t)-1, and that becomes a
        // runtime_error.
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert " + from + " to " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input; a sequence that cannot be converted is skipped by skipUnit bytes and
    // replaced by the replacement bytes.
    std::string Run(std::string_view input, std::size_t skipUnit, std::string_view replacement) {
        std::string out;
        char buffer[256];
        // iconv takes a non-const char** for its input, though it only reads it.
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            // Whatever iconv wrote is kept even when it stops with an error, so the output before
            // a bad sequence is not lost.
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // E2BIG only means the buffer filled up, and the loop goes round with an empty one.
            // Any other error skips skipUnit bytes, capped at what is left so inLeft cannot wrap.
            // For example, a lone 0x81 at the end of CP949 input stops iconv; one byte is skipped
            // and '?' is added, inLeft reaches 0 and the loop ends.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                const std::size_t skip = std::min(skipUnit, inLeft);
                in += skip;
                inLeft -= skip;
                out.append(replacement);
                // Resets the shift state so that a half-read sequence does not carry into the next
                // call.
                iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

  private:
    iconv_t handle_;
};

std::string CodePageName(unsigned codePage) {
    // For example, 949 becomes "CP949".
    return "CP" + std::to_string(codePage);
}

}  // namespace

std::string EncodeCodePage(unsigned codePage, const std::wstring& text) {
    Converter converter(CodePageName(codePage), "WCHAR_T");
    // The wide string goes in as its raw bytes in the platform's wchar_t layout, which iconv calls
    // "WCHAR_T".
    const std::string_view raw(reinterpret_cast<const char*>(text.data()),
                               text.size() * sizeof(wchar_t));
    return converter.Run(raw, sizeof(wchar_t), "?");
}

std::wstring DecodeCodePage(unsigned codePage, const std::string& bytes) {
    Converter converter("WCHAR_T", CodePageName(codePage));
    const wchar_t question = L'?';
    const std::string raw = converter.Run(
        bytes, 1, std::string_view(reinterpret_cast<const char*>(&question), sizeof question));
    // The output bytes are read back as wchar_t units. The replacement is one whole wchar_t, so
    // skipped input never leaves part of a unit.
    return std::wstring(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
}

bool IsCodePageLeadByte(unsigned codePage, unsigned char byte) {
    switch (codePage) {
        case 949:  // Korean (Unified Hangul Code)
        case 936:  // Simplified Chinese
        case 950:  // Traditional Chinese
            // In these three code pages any byte from 0x81 to 0xFE starts a two-byte character.
            // Code page 932 has two ranges, and every other code page, 1252 included, counts as
            // single-byte.
            return byte >= 0x81 && byte <= 0xFE;
        case 932:  // Japanese
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        default:
            return false;
    }
}

}  // namespace dovani::sim

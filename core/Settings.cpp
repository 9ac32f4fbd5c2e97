/*
 * Validates the one setting that can be overridden, the update server's address, and turns the
 * built-in PEM public keys into DER bytes for the download check. LoadSettings starts from
 * DefaultSettings and replaces the address only when ParseServerAddress accepts the override.
 * DecodePemPublicKey finds the PEM markers and passes the body to a strict base64 decoder.
 */
#include "core/Settings.h"

#include <cstdint>

#include "core/SettingsDefaults.h"

namespace dovani::core {

namespace {

constexpr std::string_view kPemBegin = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view kPemEnd = "-----END PUBLIC KEY-----";
constexpr std::wstring_view kScheme = L"http://";
constexpr unsigned long kMaxPort = 65535;

bool IsHostChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'.' || c == L'-';
}

// Five digits at most, so the later std::stoul can neither throw nor overflow.
bool IsDigits(std::wstring_view text) {
    if (text.empty() || text.size() > 5) return false;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}

bool IsHost(std::wstring_view host) {
    if (host.empty() || host.front() == L'.' || host.front() == L'-') return false;
    for (const wchar_t c : host) {
        if (!IsHostChar(c)) return false;
    }
    return true;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict base64 between the PEM lines: line breaks are skipped, padding only at the end.
std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (const char c : text) {
        if (c == '\n' || c == '\r') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = Base64Value(c);
        // A data character after any '=' fails, so padding can only close the text: "TQ==QQ==" is
        // refused.
        if (value < 0 || padding > 0) return std::nullopt;
        // Each character adds six bits, and four characters make 24 bits written out as three
        // bytes: "TWFu" gives 'M', 'a', 'n'.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // Data and padding together must fill whole groups of four, so an unpadded "TQ" (count 2) is
    // refused while "TQ==" passes.
    if (padding > 2 || (count + padding) % 4 != 0 || (padding > 0 && count == 0)) {
        return std::nullopt;
    }
    // Two leftover characters hold 12 bits, whose top 8 form one byte; three hold 18 bits, which
    // give two bytes from bits 17–10 and 9–2. "TQ==" ends with count 2 and yields 'M'.
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

}  // namespace

std::optional<std::wstring> ParseServerAddress(std::wstring_view text) {
    if (text.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    std::wstring_view rest = text.substr(kScheme.size());
    if (!rest.empty() && rest.back() == L'/') rest.remove_suffix(1);
    const auto colon = rest.find(L':');
    // With no colon, substr takes the whole rest as the host. A path such as "host/x" puts '/'
    // into the host, and IsHost rejects it.
    const std::wstring_view host = rest.substr(0, colon);
    if (!IsHost(host)) return std::nullopt;
    if (colon != std::wstring_view::npos) {
        const std::wstring_view port = rest.substr(colon + 1);
        if (!IsDigits(port)) return std::nullopt;
        const unsigned long number = std::stoul(std::wstring(port));
        if (number == 0 || number > kMaxPort) return std::nullopt;
    }
    return std::wstring(kScheme) + std::wstring(rest);
}

std::optional<std::string> DecodePemPublicKey(std::string_view pem) {
    const auto begin = pem.find(kPemBegin);
    if (begin == std::string_view::npos) return std::nullopt;
    const auto body = begin + kPemBegin.size();
    // The end marker is looked for only after the begin marker.
    const auto end = pem.find(kPemEnd, body);
    if (end == std::string_view::npos) return std::nullopt;
    auto der = DecodeBase64(pem.substr(body, end - body));
    // A body that decodes to no bytes is refused as well.
    if (!der || der->empty()) return std::nullopt;
    return der;
}

Settings DefaultSettings() {
    Settings settings;
    settings.UpdateServerAddress = kDefaultUpdateServerAddress;
    settings.DatabaseLoginName = kDefaultDatabaseLoginName;
    settings.DatabaseLoginPassword = kDefaultDatabaseLoginPassword;
    settings.SAPassword = kDefaultSAPassword;
    for (const char* pem : kDefaultUpdatePublicKeys) {
        // The build refuses a file that is not a public key, so every one decodes.
        if (auto der = DecodePemPublicKey(pem)) settings.UpdatePublicKeys.push_back(*der);
    }
    return settings;
}

Settings LoadSettings(const std::optional<std::wstring>& addressOverride) {
    Settings settings = DefaultSettings();
    // An override that does not parse is ignored without notice, which leaves the built-in address
    // in place.
    if (addressOverride) {
        if (auto address = ParseServerAddress(*addressOverride)) {
            settings.UpdateServerAddress = *address;
        }
    }
    return settings;
}

}  // namespace dovani::core

#pragma once

// Signature cases shared by the OpenSSL and the CryptoAPI tests: Wycheproof's vectors and this
// project's own signatures, one per line: "<name> <expected 1|0|?> <key> <message> <signature>",
// hex fields, "-" for an empty one.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dovani::cases {

struct SignatureCase {
    std::string name;
    char expected = '0';
    std::string key, message, signature;
};

inline std::string FromHex(const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

inline std::vector<SignatureCase> ReadSignatureCases(const std::string& path) {
    std::vector<SignatureCase> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SignatureCase c;
        std::string key, message, signature;
        if (!(fields >> c.name >> c.expected >> key >> message >> signature)) continue;
        c.key = FromHex(key);
        c.message = FromHex(message);
        c.signature = FromHex(signature);
        cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace dovani::cases

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/DatabaseCredentials.h"
#include "toolkit/Download.h"

namespace dovani::core {

// What the installer takes from configuration: its update server and its SQL Server
// credentials. The defaults are built in; the only override is the server's address, so a test
// or demo server can be used but the download check still trusts the built-in keys alone.
struct Settings {
    std::wstring UpdateServerAddress;
    // DER SubjectPublicKeyInfo of every key that may sign a package folder's index.
    std::vector<std::string> UpdatePublicKeys;
    std::wstring DatabaseLoginName;
    std::wstring DatabaseLoginPassword;
    std::wstring SAPassword;

    toolkit::UpdateServer Server() const { return {UpdateServerAddress, UpdatePublicKeys}; }
    database::DatabaseCredentials Credentials() const {
        return {DatabaseLoginName, DatabaseLoginPassword, SAPassword};
    }
};

// The values chosen when the program was built.
Settings DefaultSettings();

// The built-in settings with the server address replaced by `addressOverride` when that is a
// plain "http://host[:port]" address; anything else leaves the built-in address.
Settings LoadSettings(const std::optional<std::wstring>& addressOverride);

// "http://host" or "http://host:port" (a trailing "/" dropped); empty for anything with a path,
// a query, user information or characters a host name cannot hold.
std::optional<std::wstring> ParseServerAddress(std::wstring_view text);

// The DER bytes inside a PEM "PUBLIC KEY" block; empty when the text is not one.
std::optional<std::string> DecodePemPublicKey(std::string_view pem);

}  // namespace dovani::core

/*
 * Builds an ODBC connection string for the "SQL Server" driver from the settings. OdbcQuote wraps
 * every value so it stays inside its own attribute.
 */
#include "platform/win32/OdbcConnectionString.h"

namespace dovani::win32 {

// Example: a}b becomes {a}}b}.
std::wstring OdbcQuote(const std::wstring& value) {
    std::wstring quoted = L"{";
    for (const wchar_t c : value) {
        quoted += c;
        if (c == L'}') quoted += L'}';
    }
    return quoted + L"}";
}

std::optional<std::wstring> OdbcConnectionString(const platform::SqlConnectionSettings& settings) {
    for (const auto* value :
         {&settings.server, &settings.database, &settings.user, &settings.password}) {
        if (value->find(L'\0') != std::wstring::npos) return std::nullopt;
    }
    std::wstring text = L"Driver={SQL Server};Server=" + OdbcQuote(settings.server) + L";";
    // With no database named, the attribute is left out and the server's default for the login
    // applies.
    if (!settings.database.empty()) text += L"Database=" + OdbcQuote(settings.database) + L";";
    if (settings.authentication == platform::SqlAuthentication::Windows) {
        text += L"Trusted_Connection=Yes;";
    } else {
        text += L"UID=" + OdbcQuote(settings.user) + L";PWD=" + OdbcQuote(settings.password) + L";";
    }
    return text;
}

}  // namespace dovani::win32

#pragma once

#include <optional>
#include <string>

#include "platform/SqlClient.h"

namespace dovani::win32 {

// The ODBC connection string for the "SQL Server" driver that every Windows has. Each value is
// quoted in braces with "}" doubled, so no value can end its attribute or add another; empty when
// a value holds a NUL character, which would cut the string short.
std::optional<std::wstring> OdbcConnectionString(const platform::SqlConnectionSettings& settings);

// "{value}" with every "}" doubled.
std::wstring OdbcQuote(const std::wstring& value);

}  // namespace dovani::win32

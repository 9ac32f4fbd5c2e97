#pragma once

#include <string>

namespace dovani::database {

// The SQL Server credentials the installer uses, chosen when the program is built. They are
// secrets: nothing may show, log or print them.
struct DatabaseCredentials {
    std::wstring DatabaseLoginName;      // the suite's own login
    std::wstring DatabaseLoginPassword;  // its password
    std::wstring SAPassword;             // the password of the administrator login "sa"
};

}  // namespace dovani::database

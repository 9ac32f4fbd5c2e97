#pragma once

#include "platform/SqlClient.h"

namespace dovani::win32 {

// SQL Server through ODBC (odbc32) and the "SQL Server" driver that every Windows has. Opens
// never prompt; errors carry the driver's diagnostic records, the server's own message among
// them.
class Win32SqlClient final : public platform::SqlClient {
  public:
    std::unique_ptr<platform::SqlSession> Open(const platform::SqlConnectionSettings&) override;
};

}  // namespace dovani::win32

#pragma once

#include <memory>
#include <string>

#include "platform/PlatformError.h"

namespace dovani::platform {

enum class SqlAuthentication {
    Windows,  // the Windows user who runs the installer (a trusted connection)
    Server,   // a SQL Server login with its password
};

// What an open needs. The server is "host" or "host,port".
struct SqlConnectionSettings {
    SqlAuthentication authentication = SqlAuthentication::Server;
    std::wstring server;
    std::wstring user;
    std::wstring password;
    std::wstring database;  // empty: the login's default database
    unsigned loginTimeoutSeconds = 3;
};

// What the client or the server said when an open, a batch or a close failed. Its text is the
// server's own message where there is one, and never holds the password.
class SqlError : public PlatformError {
  public:
    using PlatformError::PlatformError;
};

// One open connection to a SQL Server. Destroying it disconnects, swallowing any error.
class SqlSession {
  public:
    virtual ~SqlSession() = default;
    // Runs the text as one batch; throws SqlError with the server's message on failure.
    virtual void Execute(const std::wstring& batch) = 0;
    // Disconnects; throws SqlError when the disconnect fails (the session is gone either way).
    virtual void Close() = 0;
};

// The SQL Server client library. Opening never asks the user for anything: a failure throws
// SqlError within the login time-out.
class SqlClient {
  public:
    virtual ~SqlClient() = default;
    virtual std::unique_ptr<SqlSession> Open(const SqlConnectionSettings& settings) = 0;
};

}  // namespace dovani::platform

#pragma once

#include <memory>
#include <string>

#include "platform/SqlClient.h"

namespace dovani::database {

// The installer's connection to SQL Server: what to open next (authentication, server, login,
// database) and, once opened, the session. New values take effect at the next open; the
// connection never asks the user for credentials.
class SqlConnection {
  public:
    explicit SqlConnection(platform::SqlClient& client) : client_(client) {}
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    platform::SqlConnectionSettings& Settings() { return settings_; }
    const platform::SqlConnectionSettings& Settings() const { return settings_; }

    bool Connected() const { return session_ != nullptr; }
    // Throws platform::SqlError when the server cannot be reached or refuses the login.
    void Open();
    // Throws platform::SqlError when the disconnect fails; the connection is closed either way.
    void Close();
    // Runs one batch on the open connection; throws platform::SqlError with the server's message.
    void ExecuteScript(const std::wstring& sql);

  private:
    platform::SqlClient& client_;
    platform::SqlConnectionSettings settings_;
    std::unique_ptr<platform::SqlSession> session_;
};

}  // namespace dovani::database

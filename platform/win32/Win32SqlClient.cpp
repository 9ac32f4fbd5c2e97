/*
 * Opens SQL Server sessions through ODBC and runs batches on them. Open builds the connection
 * string, allocates the environment and connection handles, selects ODBC 3 and the login timeout,
 * and connects without a prompt before handing both handles to an OdbcSession. Execute runs each
 * batch on a new statement and walks every result. Close disconnects and reports failure. Each
 * failure is thrown as a SqlError that carries the handle's diagnostic text.
 */
#include "platform/win32/Win32SqlClient.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/win32/OdbcConnectionString.h"
#include "platform/win32/OdbcHandles.h"

namespace dovani::win32 {

namespace {

SQLWCHAR* OdbcText(std::wstring& text) {
    // SQLWCHAR and wchar_t are both 16 bits on Windows; the pointer is non-const because the ODBC
    // W functions take it that way.
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

// Every diagnostic record of the handle, one per line: the driver's text first, the server's
// message among them.
std::wstring DiagnosticText(SQLSMALLINT type, SQLHANDLE handle) {
    std::wstring text;
    // Diagnostic records are numbered from 1, and the loop ends at the first record that cannot be
    // read.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> message(512);
        auto read = [&] {
            return ::SQLGetDiagRecW(type, handle, record, state, &native, message.data(),
                                    static_cast<SQLSMALLINT>(message.size()), &length);
        };
        SQLRETURN result = read();
        // A length at or past the buffer size means the text was cut off. For a 700-character
        // message the buffer grows to 701 and the same record is read again.
        if (result == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<std::size_t>(length) + 1);
            result = read();
        }
        if (!SQL_SUCCEEDED(result)) break;
        // Negative lengths are clamped to 0, and anything still too long is clamped to the buffer
        // without its terminator.
        const auto size = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), message.size() - 1);
        if (!text.empty()) text += L"\r\n";
        text.append(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(size));
    }
    return text.empty() ? L"The SQL Server driver reported a failure without a message." : text;
}

[[noreturn]] void Raise(SQLSMALLINT type, SQLHANDLE handle) {
    throw platform::SqlError(DiagnosticText(type, handle));
}

// The connection string holds the password: it is wiped as soon as the driver has it.
class SecretText {
  public:
    explicit SecretText(std::wstring text) : text_(std::move(text)) {}
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    // Zeroes the characters on every exit from Open, including those by exception.
    ~SecretText() { ::SecureZeroMemory(text_.data(), text_.size() * sizeof(wchar_t)); }
    std::wstring& Text() { return text_; }

  private:
    std::wstring text_;
};

class OdbcSession final : public platform::SqlSession {
  public:
    OdbcSession(OdbcEnvironment environment, OdbcConnection connection)
        : environment_(std::move(environment)), connection_(std::move(connection)) {}
    ~OdbcSession() override {
        // Disconnects only if Close has not already taken the connection; the handles themselves
        // are freed by the members.
        if (connection_) ::SQLDisconnect(connection_.Get());
    }

    void Execute(const std::wstring& batch) override {
        OdbcStatement statement;
        if (!SQL_SUCCEEDED(
                ::SQLAllocHandle(SQL_HANDLE_STMT, connection_.Get(), statement.Receive()))) {
            Raise(SQL_HANDLE_DBC, connection_.Get());
        }
        // The copy exists because OdbcText needs a non-const string.
        std::wstring text = batch;
        SQLRETURN result = ::SQLExecDirectW(statement.Get(), OdbcText(text), SQL_NTS);
        // A later statement of the batch may fail: every result is fetched to find out.
        while (result != SQL_NO_DATA) {
            if (!SQL_SUCCEEDED(result)) Raise(SQL_HANDLE_STMT, statement.Get());
            result = ::SQLMoreResults(statement.Get());
        }
    }

    void Close() override {
        // Moving the connection out first keeps the destructor from disconnecting again. The local
        // handle still lives while Raise reads its diagnostics.
        const OdbcConnection connection = std::move(connection_);
        if (!SQL_SUCCEEDED(::SQLDisconnect(connection.Get()))) {
            Raise(SQL_HANDLE_DBC, connection.Get());
        }
    }

  private:
    OdbcEnvironment environment_;
    OdbcConnection connection_;  // declared after the environment: freed before it
};

}  // namespace

std::unique_ptr<platform::SqlSession> Win32SqlClient::Open(
    const platform::SqlConnectionSettings& settings) {
    auto text = OdbcConnectionString(settings);
    // OdbcConnectionString gives no text when a setting holds a NUL.
    if (!text) throw platform::SqlError(L"The database settings hold a NUL character.");
    SecretText connectionString(std::move(*text));

    OdbcEnvironment environment;
    if (!SQL_SUCCEEDED(::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, environment.Receive()))) {
        throw platform::SqlError(L"ODBC is not available on this computer.");
    }
    ::SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION,
                    reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_OV_ODBC3)), 0);
    OdbcConnection connection;
    if (!SQL_SUCCEEDED(::SQLAllocHandle(SQL_HANDLE_DBC, environment.Get(), connection.Receive()))) {
        Raise(SQL_HANDLE_ENV, environment.Get());
    }
    ::SQLSetConnectAttrW(
        connection.Get(), SQL_ATTR_LOGIN_TIMEOUT,
        reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(settings.loginTimeoutSeconds)),
        SQL_IS_UINTEGER);
    SQLSMALLINT outLength = 0;
    const SQLRETURN result =
        ::SQLDriverConnectW(connection.Get(), nullptr, OdbcText(connectionString.Text()), SQL_NTS,
                            nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    // The diagnostics are read while the connection handle still exists; the throw then frees both
    // handles.
    if (!SQL_SUCCEEDED(result)) Raise(SQL_HANDLE_DBC, connection.Get());
    // Both handles move into the session, whose member order frees the connection before the
    // environment.
    return std::make_unique<OdbcSession>(std::move(environment), std::move(connection));
}

}  // namespace dovani::win32

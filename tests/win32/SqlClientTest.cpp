// The ODBC client against the SQL Server stand-in that ctest starts on 127.0.0.1
// (tools/sql-standin.py): it is steered through a control file and records what it saw. Under
// Wine the "SQL Server" driver is FreeTDS through unixODBC. Test passwords are never printed.
#include <gmock/gmock.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/OdbcConnectionString.h"
#include "platform/win32/Win32SqlClient.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32 {
namespace {

using platform::SqlAuthentication;
using platform::SqlConnectionSettings;
using platform::SqlError;
using ::testing::HasSubstr;

// Rewritten in full by Control before each scenario; the server reads it for the connections that
// follow. Like the port file, it is found relative to the working directory.
const char* const kControl = "sql-standin.control.json";
// One JSON object per line, appended by the server; SetUp empties it so a test sees only its own
// events.
const char* const kRecord = "sql-standin.record.jsonl";
// A semicolon, an opening brace and an equals sign must reach the server as they are. (FreeTDS
// keeps a doubled "}" doubled, so that quoting is checked on the connection string alone.)
const std::wstring kPassword = L"test-only p;w={x";

// Asks for the length first and then fills the buffer; empty input returns at once without calling
// the API.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          size);
    return text;
}

// Same two passes as Widen; empty input gives a size of 0 and so an empty string.
std::string Narrow(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                          nullptr, nullptr);
    return utf8;
}

// A JSON string body: quotes and backslashes escaped, the rest as it is.
std::string JsonString(const std::wstring& text) {
    // Works on UTF-8 bytes: multi-byte sequences never contain a quote or backslash byte, so
    // Korean text passes through unchanged.
    std::string out = "\"";
    for (const char c : Narrow(text)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// One field of a record line written by json.dumps: a string (escapes undone) or a literal.
std::optional<std::string> Field(const std::string& line, const std::string& name) {
    // The key includes ": " with a space, matching the default separators of json.dumps.
    const std::string key = "\"" + name + "\": ";
    auto at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    at += key.size();
    // An unquoted value runs up to the next comma or closing brace, so "integrated": false, gives
    // "false".
    if (line[at] != '"') return line.substr(at, line.find_first_of(",}", at) - at);
    std::string value;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size()) {
            const char next = line[++at];
            value += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            value += line[at];
        }
    }
    return value;
}

// One record line; a field the line lacks stays empty.
struct Event {
    std::string kind, user, database, integrated, passwordGiven, outcome, text;
};

// Reads the whole file on every call, so a call made after Close sees everything recorded so far.
std::vector<Event> Record() {
    std::ifstream in(kRecord);
    std::vector<Event> events;
    for (std::string line; std::getline(in, line);) {
        auto get = [&](const char* name) { return Field(line, name).value_or(""); };
        events.push_back({get("event"), get("user"), get("database"), get("integrated"),
                          get("password_given"), get("outcome"), get("text")});
    }
    return events;
}

// Only the texts of batch events, in the order they were recorded.
std::vector<std::string> Batches() {
    std::vector<std::string> texts;
    for (const auto& event : Record()) {
        if (event.kind == "batch") texts.push_back(event.text);
    }
    return texts;
}

class SqlClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The port file is read as one token; an empty result means no server is running, and the
        // test stops there.
        std::ifstream in("sql-standin.port");
        std::string port;
        in >> port;
        ASSERT_FALSE(port.empty()) << "no SQL Server stand-in";
        // "host,port" is the form the ODBC Server attribute takes for an explicit port.
        server = L"127.0.0.1," + Widen(port);
        std::ofstream(kRecord, std::ios::trunc).close();
        // Each test starts with logins accepted unless it changes the control.
        Control("accept");
    }

    // What the stand-in does with the next connections.
    void Control(const std::string& login, const std::wstring& errorBatch = L"",
                 const std::wstring& errorText = L"") {
        std::ofstream out(kControl, std::ios::binary | std::ios::trunc);
        // The expected password is always written, so the server can compare it with the one it is
        // sent; the error fields are added only when a batch is named.
        out << "{\"login\": \"" << login << "\", \"password\": " << JsonString(kPassword);
        if (!errorBatch.empty()) {
            out << ", \"error_batch\": " << JsonString(errorBatch)
                << ", \"error_text\": " << JsonString(errorText);
        }
        out << "}";
    }

    // By default a server login with the correct password; the refusal tests vary user and
    // password.
    SqlConnectionSettings Login(const std::wstring& user = L"rxblin-test",
                                const std::wstring& password = kPassword) const {
        SqlConnectionSettings settings;
        settings.authentication = SqlAuthentication::Server;
        settings.server = server;
        settings.user = user;
        settings.password = password;
        settings.database = L"DovaniShop";
        return settings;
    }

    // An open that must succeed; a failure shows the client's text.
    std::unique_ptr<platform::SqlSession> Open(const SqlConnectionSettings& settings) {
        // Turns SqlError into a test failure and returns nullptr, which callers then check with
        // ASSERT_TRUE.
        try {
            return client.Open(settings);
        } catch (const SqlError& error) {
            ADD_FAILURE() << "the open failed: " << Narrow(error.Text());
            return nullptr;
        }
    }

    // The error text of a failed open; empty when it opened.
    std::optional<std::wstring> OpenError(const SqlConnectionSettings& settings) {
        try {
            // An open that succeeds is closed at once, so no session outlives the call.
            client.Open(settings)->Close();
            return std::nullopt;
        } catch (const SqlError& error) {
            return error.Text();
        }
    }

    std::wstring server;
    Win32SqlClient client;
};

TEST_F(SqlClientTest, ASqlServerLoginAtHostCommaPortRunsItsBatchesInOrder) {
    auto session = Open(Login());
    ASSERT_TRUE(session);
    session->Execute(L"SELECT 1");
    session->Execute(L"EXEC sp_attach_db N'DovaniShop', N'D:\\DovaniPOS\\데이터.mdf'");
    session->Close();

    const auto events = Record();
    ASSERT_FALSE(events.empty());
    // The login must be the first event recorded.
    EXPECT_EQ(events[0].kind, "login");
    EXPECT_EQ(events[0].user, "rxblin-test");
    EXPECT_EQ(events[0].database, "DovaniShop");
    EXPECT_EQ(events[0].integrated, "false");
    EXPECT_EQ(events[0].outcome, "accepted") << "the password, braces and all, arrived intact";
    // IsSupersetOf allows other batches in the record besides these two; the order is checked
    // separately below.
    EXPECT_THAT(Batches(), ::testing::IsSupersetOf({"SELECT 1",
                                                    "EXEC sp_attach_db N'DovaniShop', "
                                                    "N'D:\\DovaniPOS\\데이터.mdf'"}));
    const auto batches = Batches();
    // Searching for the second batch only from the first one onward proves the order.
    const auto first = std::find(batches.begin(), batches.end(), "SELECT 1");
    EXPECT_NE(std::find(first, batches.end(),
                        "EXEC sp_attach_db N'DovaniShop', N'D:\\DovaniPOS\\데이터.mdf'"),
              batches.end())
        << "batches arrive in the order they were run";
}

TEST_F(SqlClientTest, ARefusedLoginRaisesTheServersText) {
    // In the second case the server accepts the user but the password does not match, so the
    // refusal comes from the password check.
    const struct {
        const char* mode;
        std::wstring user, password;
        const char* serverText;
    } cases[] = {
        {"refuse", L"someone", kPassword, "Login failed for user 'someone'."},
        {"accept", L"rxblin-test", L"not the password", "Login failed for user 'rxblin-test'."},
        {"refuse-database", L"rxblin-test", kPassword,
         "Cannot open database \"DovaniShop\" requested by the login."},
    };
    for (const auto& c : cases) {
        // Labels any failure with the mode that produced it.
        SCOPED_TRACE(c.mode);
        Control(c.mode);
        const auto error = OpenError(Login(c.user, c.password));
        ASSERT_TRUE(error);
        EXPECT_THAT(Narrow(*error), HasSubstr(c.serverText));
    }
}

// Only the failure of the open is asserted; the elapsed time is printed and added as a property to
// the XML report, never checked.
TEST_F(SqlClientTest, ASilentServerFailsTheOpenAfterTheLoginTimeOut) {
    Control("stall");
    const ULONGLONG start = ::GetTickCount64();
    const auto error = OpenError(Login());
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    EXPECT_TRUE(error) << "a server that never answers must not count as open";
    std::cout << "[ measured ] an open against a silent server failed after " << elapsed
              << " ms (login time-out 3 s)\n";
    RecordProperty("silent_server_open_ms", static_cast<int>(elapsed));
}

TEST_F(SqlClientTest, ABatchErrorRaisesTheServersMessageAndTheConnectionGoesOn) {
    const std::wstring message = L"'DovaniShop' 데이터베이스가 이미 있습니다.";
    // The server answers a batch named by CREATE DATABASE with this Korean message, which must
    // reach the client intact.
    Control("accept", L"CREATE DATABASE", message);
    auto session = Open(Login());
    ASSERT_TRUE(session);
    try {
        session->Execute(L"CREATE DATABASE DovaniShop");
        ADD_FAILURE() << "the server's error was not raised";
    } catch (const SqlError& error) {
        EXPECT_THAT(error.Text(), HasSubstr(message));
    }
    // The same session must still run a batch after the error.
    EXPECT_NO_THROW(session->Execute(L"SELECT 2"));
    session->Close();
    EXPECT_THAT(Batches(), ::testing::IsSupersetOf({"CREATE DATABASE DovaniShop", "SELECT 2"}));
}

// FreeTDS can carry a trusted connection only with a Kerberos ticket, which this machine lacks;
// whatever the client stack does, a Windows login never presents a SQL Server password.
TEST_F(SqlClientTest, AWindowsLoginAsksForATrustedConnectionAndSendsNoPassword) {
    auto settings = Login();
    settings.authentication = SqlAuthentication::Windows;
    // The connection string is checked directly, since the open itself may fail on this machine.
    const auto text = OdbcConnectionString(settings);
    ASSERT_TRUE(text);
    EXPECT_THAT(*text, HasSubstr(L"Trusted_Connection=Yes;"));
    EXPECT_THAT(*text, ::testing::Not(HasSubstr(L"PWD=")));
    EXPECT_THAT(*text, ::testing::Not(HasSubstr(L"UID=")));

    // The open's outcome is not asserted; only recorded login events are checked, and with none
    // recorded the loop checks nothing.
    const auto error = OpenError(settings);
    for (const auto& event : Record()) {
        if (event.kind != "login") continue;
        EXPECT_EQ(event.integrated, "true");
        EXPECT_EQ(event.passwordGiven, "false");
    }
    if (error) std::cout << "[ note ] a trusted connection failed: " << Narrow(*error) << "\n";
}

// Every value is wrapped in braces with each closing brace doubled, so "u}" becomes "{u}}}" and a
// semicolon inside braces cannot start a new attribute.
TEST(OdbcConnectionStringTest, EveryValueIsQuotedSoItCannotAddAttributes) {
    SqlConnectionSettings settings;
    settings.server = L"10.0.0.5,4171";
    settings.database = L"Sales;Driver={x}";
    settings.user = L"u}";
    settings.password = L"a;Trusted_Connection=Yes";
    EXPECT_EQ(OdbcConnectionString(settings),
              L"Driver={SQL Server};Server={10.0.0.5,4171};Database={Sales;Driver={x}}};"
              L"UID={u}}};PWD={a;Trusted_Connection=Yes};");

    const struct {
        std::wstring value, quoted;
    } quotes[] = {
        {L"", L"{}"}, {L"}", L"{}}}"}, {L"{}}", L"{{}}}}}"}, {L"도바니 서버", L"{도바니 서버}"}};
    for (const auto& q : quotes) EXPECT_EQ(OdbcQuote(q.value), q.quoted);

    // A nine-character password with a NUL at index 3; the builder gives an empty optional instead
    // of a string.
    settings.password = std::wstring(L"cut\0short", 9);
    EXPECT_FALSE(OdbcConnectionString(settings)) << "a NUL would cut the string short";
}

}  // namespace
}  // namespace dovani::win32

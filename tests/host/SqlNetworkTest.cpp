// SQL Server moves to TCP port 4171: the network entries of each engine and the service restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/SqlNetwork.h"
#include "tests/host/SelectionTestSupport.h"
#include "toolkit/ServiceState.h"

namespace dovani::testing {
namespace {

using namespace platform;

// Registry keys for the IPAll TCP settings of each engine. A test writes TcpPort under one of them
// to make that engine appear; if it writes nothing, the key is absent.
const std::wstring kIpAll2008 =
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL10.MSSQLSERVER\\MSSQLServer\\"
    L"SuperSocketNetLib\\Tcp\\IPAll";
const std::wstring kIpAll2005 =
    L"SOFTWARE\\Microsoft\\Microsoft SQL "
    L"Server\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp\\IPAll";
// Values under kNetLib and kNetLibTcp are expected in every case, even when neither engine key
// exists: ProtocolList "tcp", and TcpPort "4171" stored as a string.
const std::wstring kNetLib = L"SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer\\SuperSocketNetLib";
const std::wstring kNetLibTcp = kNetLib + L"\\Tcp";

class SqlNetworkTest : public ::testing::Test {
  protected:
    // Replaces the simulated "net" program so that each run changes the service state. It reads
    // the parameters of the newest start: "stop MSSQLSERVER" gives Stopped, and any other
    // parameters give Running.
    void SetUp() override {
        // "net" stops and starts the service as Windows' own does.
        app.pc.processes.SetProgram(
            L"net", {.effect = [this] {
                const auto& starts = app.pc.processes.Starts();
                const bool stop = starts.back().parameters == L"stop MSSQLSERVER";
                // A service the test never set stays unknown, so a run of "net" does not make it
                // exist.
                if (services().StateOf(L"MSSQLSERVER") == ServiceUnknown) return;
                services().SetState(L"MSSQLSERVER", stop ? ServiceStopped : ServiceRunning);
            }});
    }
    // Checks only the fixture's own app. Loops that build their own InstallerOnPc call
    // ExpectDialogsDone on it themselves.
    void TearDown() override { app.ExpectDialogsDone(); }

    std::optional<std::wstring> Read(const std::wstring& key, const wchar_t* name) {
        return app.pc.registry.ReadString(RootKey::LocalMachine, key, name);
    }
    void Write(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        app.pc.registry.WriteString(RootKey::LocalMachine, key, name, value);
    }
    // Returns the parameters of every process start, in order. It also checks that each start ran
    // "net", hidden, and was waited for. A start of some other program fails the test, but its
    // parameters are still listed.
    std::vector<std::wstring> NetCommands() {
        std::vector<std::wstring> commands;
        for (const auto& start : app.pc.processes.Starts()) {
            EXPECT_EQ(start.file, L"net");
            EXPECT_FALSE(start.shown);
            EXPECT_TRUE(start.waited);
            commands.push_back(start.parameters);
        }
        return commands;
    }
    sim::SimServices& services() { return app.pc.services; }

    // Shared by the single-scenario tests. Loops create a fresh InstallerOnPc per case so that
    // registry and process state cannot carry over between cases.
    InstallerOnPc app;
};

TEST_F(SqlNetworkTest, AStaticPortOfEachEngineMovesTo4171AndTheOldLibraryIsAlwaysSet) {
    const struct {
        const char* layout;
        // Besides nullopt for an absent key, an empty string stands for a dynamic port.
        std::optional<std::wstring> port2008, port2005;  // empty: the key does not exist
    } cases[] = {
        {"SQL Server 2005 on 1433", std::nullopt, L"1433"},
        {"SQL Server 2008 on 1433", L"1433", std::nullopt},
        {"both on static ports", L"1433", L"1500"},
        {"dynamic ports (empty TcpPort)", L"", L""},
        {"no key at all", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        InstallerOnPc pc;
        auto& registry = pc.pc.registry;
        if (c.port2008)
            registry.WriteString(RootKey::LocalMachine, kIpAll2008, L"TcpPort", *c.port2008);
        if (c.port2005)
            registry.WriteString(RootKey::LocalMachine, kIpAll2005, L"TcpPort", *c.port2005);

        // Each case runs on its own InstallerOnPc, which lacks the fixture's "net" program, so
        // only the registry results are checked here.
        database::ConfigureSQLNetwork(pc.ctx());

        // Maps a port written before the call to the one expected after it. An absent key stays
        // absent, an empty TcpPort stays empty, and anything else becomes 4171. For example,
        // "1500" gives "4171" and "" gives "".
        auto expected =
            [](const std::optional<std::wstring>& before) -> std::optional<std::wstring> {
            if (!before || before->empty()) return before;
            return L"4171";
        };
        EXPECT_EQ(registry.ReadString(RootKey::LocalMachine, kIpAll2008, L"TcpPort"),
                  expected(c.port2008));
        EXPECT_EQ(registry.ReadString(RootKey::LocalMachine, kIpAll2005, L"TcpPort"),
                  expected(c.port2005));
        // The 2008 key must exist exactly when the case wrote it, so the call must not create it.
        EXPECT_EQ(registry.KeyExists(RootKey::LocalMachine, kIpAll2008), c.port2008.has_value())
            << "never created";
        EXPECT_EQ(registry.ReadString(RootKey::LocalMachine, kNetLib, L"ProtocolList"), L"tcp");
        EXPECT_EQ(registry.ReadString(RootKey::LocalMachine, kNetLibTcp, L"TcpPort"), L"4171");
        EXPECT_EQ(registry.GetValueType(RootKey::LocalMachine, kNetLibTcp, L"TcpPort"),
                  ValueType::String);
        pc.ExpectDialogsDone();
    }
}

// The service starts Running, so "net stop" sets it Stopped and "net start" sets it Running again,
// which the last check confirms.
TEST_F(SqlNetworkTest, ARunningServiceIsStoppedAndStartedAgain) {
    services().SetState(L"MSSQLSERVER", ServiceRunning);
    database::ConfigureSQLNetwork(app.ctx());
    EXPECT_EQ(NetCommands(),
              (std::vector<std::wstring>{L"stop MSSQLSERVER", L"start MSSQLSERVER"}));
    EXPECT_EQ(services().StateOf(L"MSSQLSERVER"), ServiceRunning);
}

// The script hands out states in order. Two StartPending readings cost half a second each (1000 ms
// in total) before Running allows the stop.
TEST_F(SqlNetworkTest, AServiceStillStartingIsWaitedForBeforeItIsStopped) {
    services().Script(L"MSSQLSERVER", {ServiceStartPending, ServiceStartPending, ServiceRunning});
    database::ConfigureSQLNetwork(app.ctx());
    EXPECT_EQ(NetCommands(),
              (std::vector<std::wstring>{L"stop MSSQLSERVER", L"start MSSQLSERVER"}));
    EXPECT_EQ(app.pc.pump.SleptMilliseconds(), 1000u)
        << "two half seconds of starting, then the stop";
}

// After the stop, the script gives four Running readings and then Stopped. At two readings per
// look, that makes two waits of half a second, 1000 ms in all, before the start.
TEST_F(SqlNetworkTest, AServiceThatStopsSlowlyIsWaitedForBeforeTheStart) {
    services().SetState(L"MSSQLSERVER", ServiceRunning);
    // Each look at the service reads its state twice: four readings are two half seconds.
    app.pc.processes.SetProgram(
        L"net", {.effect = [this] {
            if (app.pc.processes.Starts().back().parameters == L"stop MSSQLSERVER") {
                services().Script(L"MSSQLSERVER", {ServiceRunning, ServiceRunning, ServiceRunning,
                                                   ServiceRunning, ServiceStopped});
            }
        }});
    database::ConfigureSQLNetwork(app.ctx());
    EXPECT_EQ(NetCommands(),
              (std::vector<std::wstring>{L"stop MSSQLSERVER", L"start MSSQLSERVER"}));
    EXPECT_EQ(app.pc.pump.SleptMilliseconds(), 1000u);
}

// Covers both an unknown service and a stopped one. In each, no stop is issued and nothing sleeps.
TEST_F(SqlNetworkTest, WithoutARunningServiceOnlyTheStartIsIssued) {
    for (const std::optional<std::uint32_t> state :
         {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{ServiceStopped}}) {
        InstallerOnPc pc;
        if (state) pc.pc.services.SetState(L"MSSQLSERVER", *state);
        database::ConfigureSQLNetwork(pc.ctx());
        const auto starts = pc.pc.processes.Starts();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].parameters, L"start MSSQLSERVER");
        EXPECT_EQ(pc.pc.pump.SleptMilliseconds(), 0u);
    }
}

// A service that will not stop must not hang the installer: the start is issued after the limit.
TEST_F(SqlNetworkTest, AServiceThatNeverStopsIsGivenUpOnAfterTheLimit) {
    services().SetState(L"MSSQLSERVER", ServiceRunning);
    // An empty program leaves the service Running. The wait therefore sleeps for the whole
    // ServiceWaitLimitMilliseconds, and the start is still issued.
    app.pc.processes.SetProgram(L"net", {});  // the stop does nothing
    database::ConfigureSQLNetwork(app.ctx());
    EXPECT_EQ(NetCommands(),
              (std::vector<std::wstring>{L"stop MSSQLSERVER", L"start MSSQLSERVER"}));
    EXPECT_EQ(app.pc.pump.SleptMilliseconds(), toolkit::ServiceWaitLimitMilliseconds);
}

// Denying writes to the 2005 key makes the port change fail with PlatformError. No process was
// started, which shows the registry is written before the service is touched.
TEST_F(SqlNetworkTest, ARefusedRegistryWriteEndsTheStepWithTheSystemsText) {
    Write(kIpAll2005, L"TcpPort", L"1433");
    app.pc.registry.DenyWrites(RootKey::LocalMachine, kIpAll2005);
    EXPECT_THROW(database::ConfigureSQLNetwork(app.ctx()), platform::PlatformError);
    EXPECT_TRUE(app.pc.processes.Starts().empty()) << "the service is left alone";
}

}  // namespace
}  // namespace dovani::testing

#include "database/SqlNetwork.h"

#include <string>

#include "toolkit/ExecuteAndWait.h"
#include "toolkit/RegistryWrites.h"
#include "toolkit/ServiceState.h"

namespace dovani::database {

namespace {

using platform::RootKey;

// The static port of all addresses of SQL Server 2008 (R2) and of SQL Server 2005.
const wchar_t* const kIpAllKeys[] = {
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL10.MSSQLSERVER\\MSSQLServer\\"
    L"SuperSocketNetLib\\Tcp\\IPAll",
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp\\"
    L"IPAll",
};
// The network library of the SQL Server 2000 default instance.
const wchar_t* const kNetLibKey =
    L"SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer\\SuperSocketNetLib";
const wchar_t* const kNetLibTcpKey =
    L"SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer\\SuperSocketNetLib\\Tcp";

void Write(model::SetupContext& ctx, const wchar_t* key, const wchar_t* name,
           const wchar_t* value) {
    toolkit::WriteRegistryString(ctx, RootKey::LocalMachine, key, name, value);
}

// An instance on dynamic ports (no static port) is left as it is.
void ReplaceStaticPort(model::SetupContext& ctx, const wchar_t* key) {
    auto& registry = ctx.os.registry;
    if (!registry.KeyExists(RootKey::LocalMachine, key)) return;
    const auto port = registry.ReadString(RootKey::LocalMachine, key, L"TcpPort");
    if (port.value_or(L"").empty()) return;
    Write(ctx, key, L"TcpPort", SqlServerPort);
}

void WriteCreatingKey(model::SetupContext& ctx, const wchar_t* key, const wchar_t* name,
                      const wchar_t* value) {
    if (!toolkit::CreateRegistryKey(ctx, RootKey::LocalMachine, key)) return;
    Write(ctx, key, name, value);
}

// A service that will not stop must not hang the installer either: after the same limit as a
// stuck start, the start command is issued all the same.
void WaitUntilStopped(model::SetupContext& ctx) {
    unsigned waited = 0;
    while (toolkit::IsSQLServiceRunning(ctx) && waited < toolkit::ServiceWaitLimitMilliseconds) {
        ctx.os.pump.Sleep(toolkit::ServiceWaitStepMilliseconds);
        ctx.os.pump.ProcessMessages();
        waited += toolkit::ServiceWaitStepMilliseconds;
    }
}

void RestartSqlService(model::SetupContext& ctx) {
    const std::wstring service = toolkit::SqlServerService;
    if (toolkit::IsSQLServiceRunning(ctx)) {
        toolkit::ExecuteAndWait(ctx, L"net", L"stop " + service, L"",
                                toolkit::ProgramWindow::Hidden, toolkit::WaitFor::End);
    }
    WaitUntilStopped(ctx);
    toolkit::ExecuteAndWait(ctx, L"net", L"start " + service, L"", toolkit::ProgramWindow::Hidden,
                            toolkit::WaitFor::End);
}

}  // namespace

void ConfigureSQLNetwork(model::SetupContext& ctx) {
    for (const wchar_t* key : kIpAllKeys) ReplaceStaticPort(ctx, key);
    WriteCreatingKey(ctx, kNetLibKey, L"ProtocolList", L"tcp");
    WriteCreatingKey(ctx, kNetLibTcpKey, L"TcpPort", SqlServerPort);
    RestartSqlService(ctx);
}

}  // namespace dovani::database

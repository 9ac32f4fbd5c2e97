/*
 * Reports whether the SQL Server service is running. It polls the platform service port while a
 * start is pending and keeps the window's messages pumped.
 */
#include "toolkit/ServiceState.h"

#include <exception>

namespace dovani::toolkit {

std::uint32_t GetServiceState(platform::Services& services, const std::wstring& name) {
    return services.QueryState(name);
}

bool IsSQLServiceRunning(model::SetupContext& ctx) {
    try {
        auto state = [&] { return GetServiceState(ctx.os.services, SqlServerService); };
        unsigned waited = 0;
        while (state() == platform::ServiceStartPending) {
            // With 500 ms steps and a five-minute limit, this allows at most 600 sleeps before
            // giving up.
            if (waited >= ServiceWaitLimitMilliseconds) return false;
            ctx.os.pump.Sleep(ServiceWaitStepMilliseconds);
            ctx.os.pump.ProcessMessages();
            waited += ServiceWaitStepMilliseconds;
        }
        return state() == platform::ServiceRunning;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace dovani::toolkit

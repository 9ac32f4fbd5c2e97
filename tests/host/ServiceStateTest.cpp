// The state of the SQL Server service, and the wait for a start in progress.
#include <gtest/gtest.h>

#include "tests/host/SelectionTestSupport.h"
#include "toolkit/ServiceState.h"

namespace dovani::testing {
namespace {

using namespace platform;

class ServiceStateTest : public ::testing::Test {
  protected:
    bool Running() { return toolkit::IsSQLServiceRunning(app.ctx()); }
    sim::SimServices& services() { return app.pc.services; }
    sim::SimMessagePump& pump() { return app.pc.pump; }

    InstallerOnPc app;
};

TEST_F(ServiceStateTest, TheStateIsTheManagersNumberAndZeroForAnUnknownService) {
    for (std::uint32_t state = ServiceStopped; state <= ServicePaused; ++state) {
        services().SetState(L"MSSQLSERVER", state);
        EXPECT_EQ(toolkit::GetServiceState(services(), L"mssqlserver"), state);
    }
    EXPECT_EQ(toolkit::GetServiceState(services(), L"NoSuchService"), 0u);
}

TEST_F(ServiceStateTest, OnlyARunningServiceCountsAndNothingElseIsWaitedFor) {
    const struct {
        const char* situation;
        std::optional<std::uint32_t> state;
        bool running;
    } cases[] = {
        {"not installed", std::nullopt, false}, {"stopped", ServiceStopped, false},
        {"running", ServiceRunning, true},      {"stop pending", ServiceStopPending, false},
        {"paused", ServicePaused, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        InstallerOnPc pc;
        if (c.state) pc.pc.services.SetState(L"MSSQLSERVER", *c.state);
        EXPECT_EQ(toolkit::IsSQLServiceRunning(pc.ctx()), c.running);
        EXPECT_EQ(pc.pc.pump.SleptMilliseconds(), 0u);
    }
}

TEST_F(ServiceStateTest, AStartInProgressIsWaitedOutInHalfSecondsWithTheWindowResponsive) {
    services().Script(L"MSSQLSERVER", {ServiceStartPending, ServiceStartPending,
                                       ServiceStartPending, ServiceRunning});
    unsigned longest = 0;
    pump().OnSleep([&](unsigned ms) { longest = std::max(longest, ms); });
    EXPECT_TRUE(Running());
    EXPECT_EQ(pump().SleptMilliseconds(), 1500u);
    EXPECT_EQ(longest, 500u);
    EXPECT_EQ(pump().ProcessCount(), 3);

    services().Script(L"MSSQLSERVER", {ServiceStartPending, ServiceStopped});
    EXPECT_FALSE(Running()) << "a start that fails ends the wait";
}

// A service stuck starting used to hang the installer for good.
TEST_F(ServiceStateTest, AServiceStuckStartingCountsAsNotRunningAfterTheLimit) {
    services().SetState(L"MSSQLSERVER", ServiceStartPending);
    EXPECT_FALSE(Running());
    EXPECT_EQ(pump().SleptMilliseconds(), toolkit::ServiceWaitLimitMilliseconds);
    EXPECT_GE(toolkit::ServiceWaitLimitMilliseconds, 2u * 60 * 1000) << "generous: minutes";
    EXPECT_EQ(pump().ProcessCount(), static_cast<int>(toolkit::ServiceWaitLimitMilliseconds / 500));
}

}  // namespace
}  // namespace dovani::testing

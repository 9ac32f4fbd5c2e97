// Service states through the service control manager.
#include <gtest/gtest.h>

#include "platform/win32/Win32Services.h"

namespace dovani::win32 {
namespace {

TEST(ServicesTest, AServiceThatDoesNotExistGivesZero) {
    Win32Services services;
    EXPECT_EQ(services.QueryState(L"DovaniNoSuchService"), platform::ServiceUnknown);
    EXPECT_EQ(services.QueryState(L""), platform::ServiceUnknown);
}

TEST(ServicesTest, AnInstalledServiceGivesOneOfTheServiceStates) {
    // The remote procedure call service is part of every Windows, Wine's too.
    const auto state = Win32Services().QueryState(L"RpcSs");
    EXPECT_GE(state, platform::ServiceStopped);
    EXPECT_LE(state, platform::ServicePaused);
}

}  // namespace
}  // namespace dovani::win32

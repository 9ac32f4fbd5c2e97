#pragma once

#include <cstdint>
#include <string>

namespace dovani::platform {

// The states of a Windows service as the service control manager reports them.
enum ServiceState : std::uint32_t {
    ServiceUnknown = 0,  // the state could not be read (no such service, no access)
    ServiceStopped = 1,
    ServiceStartPending = 2,
    ServiceStopPending = 3,
    ServiceRunning = 4,
    ServiceContinuePending = 5,
    ServicePausePending = 6,
    ServicePaused = 7,
};

// The service control manager of this computer, for reading only.
class Services {
  public:
    virtual ~Services() = default;
    // The current state of the service of that name; ServiceUnknown when it cannot be read.
    virtual std::uint32_t QueryState(const std::wstring& name) = 0;
};

}  // namespace dovani::platform

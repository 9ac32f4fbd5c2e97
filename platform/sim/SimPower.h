#pragma once

#include <string>
#include <vector>

#include "platform/Power.h"

namespace dovani::sim {

// Records what the installer asked of the system, in order ("privilege", "reboot"); nothing
// restarts.
class SimPower final : public platform::Power {
  public:
    bool EnableShutdownPrivilege() override {
        requests.push_back("privilege");
        return true;
    }
    bool Reboot() override {
        requests.push_back("reboot");
        return true;
    }

    std::vector<std::string> requests;
};

}  // namespace dovani::sim

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ComLibraries.h"
#include "platform/FileSystem.h"
#include "platform/SystemInfo.h"

namespace dovani::sim {

// How a library behaves when it is asked to register or unregister itself.
struct SimComServer {
    bool exportsEntries = true;
    std::int32_t result = 0;  // the HRESULT the entries give back
};

struct SimComCall {
    std::wstring path;
    platform::ComServerEntry entry;
};

// COM libraries on the simulated PC: a file whose bytes start with "MZ" loads as a library that
// registers itself successfully unless a test scripts otherwise; any other file fails to load with
// ERROR_BAD_EXE_FORMAT, a missing one with ERROR_MOD_NOT_FOUND. Every call and every loaded library
// is recorded.
class SimComLibraries final : public platform::ComLibraries {
  public:
    SimComLibraries(platform::FileSystem& files, platform::SystemInfo& system)
        : files_(files), system_(system) {}

    // Scripts the library at a path (compared without regard to case).
    void SetServer(const std::wstring& path, SimComServer server);

    const std::vector<SimComCall>& Calls() const { return calls_; }
    // The libraries loaded and not yet unloaded.
    int LoadedCount() const { return loaded_; }

    std::unique_ptr<platform::ComLibrary> Load(const std::wstring& path) override;

  private:
    platform::FileSystem& files_;
    platform::SystemInfo& system_;
    std::map<std::wstring, SimComServer> servers_;  // folded paths
    std::vector<SimComCall> calls_;
    int loaded_ = 0;
};

}  // namespace dovani::sim

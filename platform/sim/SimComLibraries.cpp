/*
 * Loads COM self-registration libraries from files on the simulated PC. Load checks the file's
 * bytes and looks up any scripted behaviour by case-folded path. It returns a SimComLibrary that
 * shares the call log and the loaded counter with SimComLibraries, so the collection must outlive
 * the libraries it hands out.
 */
#include "platform/sim/SimComLibraries.h"

#include "platform/ErrorCodes.h"
#include "platform/sim/SimNames.h"

namespace dovani::sim {

namespace {

class SimComLibrary final : public platform::ComLibrary {
  public:
    SimComLibrary(std::wstring path, SimComServer server, std::vector<SimComCall>& calls,
                  platform::SystemInfo& system, int& loaded)
        : path_(std::move(path)), server_(server), calls_(calls), system_(system), loaded_(loaded) {
        // The constructor adds one and the destructor takes one away, so LoadedCount equals the
        // libraries still alive.
        ++loaded_;
    }
    SimComLibrary(const SimComLibrary&) = delete;
    SimComLibrary& operator=(const SimComLibrary&) = delete;
    ~SimComLibrary() override { --loaded_; }

    std::optional<std::int32_t> Call(platform::ComServerEntry entry) override {
        // A library scripted without entries fails every call with ERROR_PROC_NOT_FOUND and is not
        // logged.
        if (!server_.exportsEntries) {
            system_.SetLastError(platform::err::ProcNotFound);
            return std::nullopt;
        }
        // Only calls that reach an entry are logged, and they return the scripted HRESULT
        // unchanged.
        calls_.push_back({path_, entry});
        return server_.result;
    }

  private:
    std::wstring path_;
    SimComServer server_;
    std::vector<SimComCall>& calls_;
    platform::SystemInfo& system_;
    int& loaded_;
};

}  // namespace

void SimComLibraries::SetServer(const std::wstring& path, SimComServer server) {
    // Scripting the same path again replaces the earlier script.
    servers_[FoldCase(path)] = server;
}

std::unique_ptr<platform::ComLibrary> SimComLibraries::Load(const std::wstring& path) {
    // A missing file and one that cannot be read both fail with ERROR_MOD_NOT_FOUND.
    const auto bytes = files_.FileExists(path) ? files_.ReadBytes(path) : std::nullopt;
    if (!bytes) {
        system_.SetLastError(platform::err::ModuleNotFound);
        return nullptr;
    }
    // rfind with position 0 is a prefix test. A file shorter than two bytes fails it as well.
    if (bytes->rfind("MZ", 0) != 0) {
        system_.SetLastError(platform::err::BadExeFormat);
        return nullptr;
    }
    const auto scripted = servers_.find(FoldCase(path));
    // A library with no script gets SimComServer's defaults: it exports its entries and returns 0.
    const SimComServer server = scripted == servers_.end() ? SimComServer{} : scripted->second;
    return std::make_unique<SimComLibrary>(path, server, calls_, system_, loaded_);
}

}  // namespace dovani::sim

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dovani::platform {

// The self-registration entries a COM library exports.
enum class ComServerEntry { Register, Unregister };  // DllRegisterServer, DllUnregisterServer

// One loaded COM library; destroying the object unloads it.
class ComLibrary {
  public:
    virtual ~ComLibrary() = default;
    // Calls the entry and gives back its HRESULT; empty (with the last-error code set) when the
    // library does not export it.
    virtual std::optional<std::int32_t> Call(ComServerEntry entry) = 0;
};

// Loading COM libraries (controls, in-process servers) to let them register themselves.
class ComLibraries {
  public:
    virtual ~ComLibraries() = default;
    // Loads the library at a full path. What it needs in turn is looked for only in its own folder
    // and the system folder, and no "insert a disk" or open-file error box can appear. Empty
    // (with the last-error code set) when the file cannot be loaded.
    virtual std::unique_ptr<ComLibrary> Load(const std::wstring& path) = 0;
};

}  // namespace dovani::platform

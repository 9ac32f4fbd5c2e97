#include "platform/win32/Win32ComLibraries.h"

#include "platform/win32/Handles.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

namespace {

struct ModuleTraits {
    using Value = HMODULE;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::FreeLibrary(v); }
};
using UniqueModule = UniqueResource<ModuleTraits>;

// Holds back the boxes Windows would show for a missing disk or an unloadable file, and puts the
// earlier error mode back however the load ends.
class QuietErrorMode {
  public:
    QuietErrorMode() : previous_(::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    QuietErrorMode(const QuietErrorMode&) = delete;
    QuietErrorMode& operator=(const QuietErrorMode&) = delete;
    ~QuietErrorMode() { ::SetErrorMode(previous_); }

  private:
    UINT previous_;
};

// Systems with the newer search flags (Windows 8, or 7 and Vista with KB2533623) announce them
// with AddDllDirectory; older ones get the altered search order, which starts in the library's
// own folder.
DWORD SearchFlags() {
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    const bool searchFlags = kernel32 != nullptr && ::GetProcAddress(kernel32, "AddDllDirectory");
    return searchFlags ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                       : LOAD_WITH_ALTERED_SEARCH_PATH;
}

class Win32ComLibrary final : public platform::ComLibrary {
  public:
    explicit Win32ComLibrary(UniqueModule module) : module_(std::move(module)) {}

    std::optional<std::int32_t> Call(platform::ComServerEntry entry) override {
        const char* name = entry == platform::ComServerEntry::Register ? "DllRegisterServer"
                                                                       : "DllUnregisterServer";
        using EntryFunction = HRESULT(STDAPICALLTYPE*)();
        const auto function = reinterpret_cast<EntryFunction>(
            reinterpret_cast<void*>(::GetProcAddress(module_.Get(), name)));
        if (function == nullptr) return std::nullopt;
        return static_cast<std::int32_t>(function());
    }

  private:
    UniqueModule module_;
};

}  // namespace

std::unique_ptr<platform::ComLibrary> Win32ComLibraries::Load(const std::wstring& path) {
    UniqueModule module;
    DWORD error = ERROR_SUCCESS;
    {
        const QuietErrorMode quiet;
        module.Reset(::LoadLibraryExW(path.c_str(), nullptr, SearchFlags()));
        error = ::GetLastError();
    }
    if (!module) {
        ::SetLastError(error);
        return nullptr;
    }
    return std::make_unique<Win32ComLibrary>(std::move(module));
}

}  // namespace dovani::win32

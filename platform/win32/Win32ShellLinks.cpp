/*
 * Creates, saves and reads shell link files through one COM link object. MakeLinkObject creates
 * the object and asks it for IPersistFile. Create wraps both interfaces in a Win32ShellLink, whose
 * setters go to IShellLinkW and whose Save writes through IPersistFile. Read loads a file and
 * copies four strings out of it. ComPtr releases each reference when its owner is destroyed.
 */
#include "platform/win32/Win32ShellLinks.h"

#include <utility>

#include "platform/PlatformError.h"
#include "platform/win32/Win32SystemInfo.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

namespace {

// Owns one reference to a COM interface.
template <typename Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    // Leaves the source empty, so each reference is released exactly once.
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() {
        if (p_ != nullptr) p_->Release();
    }

    Interface* operator->() const noexcept { return p_; }
    Interface* Get() const noexcept { return p_; }
    // Gives a creation or query call the pointer slot to fill; here it is only used on freshly
    // made, empty members.
    void** Receive() noexcept { return reinterpret_cast<void**>(&p_); }

  private:
    Interface* p_ = nullptr;
};

// Leaves a failed HRESULT as the last-error code in the form Windows errors take.
void SetLastErrorFrom(HRESULT result) {
    ::SetLastError(HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result)
                                                              : static_cast<DWORD>(result));
}

// Both members point at the same shell object; file stays empty if creation or the query failed.
struct LinkObject {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
};

// Empty members when the shell cannot make the object; `result` tells why.
LinkObject MakeLinkObject(HRESULT& result) {
    LinkObject object;
    result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                object.link.Receive());
    // Queries only after creation succeeds, so callers must check result before they touch either
    // member.
    if (SUCCEEDED(result))
        result = object.link->QueryInterface(IID_IPersistFile, object.file.Receive());
    return object;
}

class Win32ShellLink final : public platform::ShellLink {
  public:
    // Create builds this only after MakeLinkObject succeeded, so the setters can call through link
    // without a null check.
    explicit Win32ShellLink(LinkObject object) : object_(std::move(object)) {}

    bool SetDescription(const std::wstring& text) override {
        // The setters report failure only as false; unlike Save, they leave the last-error code as
        // it was.
        return SUCCEEDED(object_.link->SetDescription(text.c_str()));
    }
    bool SetPath(const std::wstring& path) override {
        return SUCCEEDED(object_.link->SetPath(path.c_str()));
    }
    bool SetArguments(const std::wstring& arguments) override {
        return SUCCEEDED(object_.link->SetArguments(arguments.c_str()));
    }
    bool SetWorkingDirectory(const std::wstring& folder) override {
        return SUCCEEDED(object_.link->SetWorkingDirectory(folder.c_str()));
    }
    bool Save(const std::wstring& linkFile) override {
        // FALSE keeps the object from treating linkFile as its current file; the file is only
        // written.
        const HRESULT result = object_.file->Save(linkFile.c_str(), FALSE);
        // For example, an access-denied HRESULT in the Win32 facility leaves plain error code 5.
        if (FAILED(result)) SetLastErrorFrom(result);
        return SUCCEEDED(result);
    }

  private:
    LinkObject object_;
};

// Reads one of the link's strings into a buffer of the size the shell documents for it.
template <typename Getter>
std::wstring LinkString(int capacity, Getter get) {
    // The buffer starts zero-filled, and wcslen trims it to the text the getter wrote. On failure
    // the result is empty, so an unreadable field looks the same as an empty one.
    std::wstring buffer(static_cast<std::size_t>(capacity), L'\0');
    if (FAILED(get(buffer.data(), capacity))) return {};
    buffer.resize(std::wcslen(buffer.c_str()));
    return buffer;
}

}  // namespace

std::unique_ptr<platform::ShellLink> Win32ShellLinks::Create() {
    HRESULT result = S_OK;
    LinkObject object = MakeLinkObject(result);
    if (FAILED(result)) {
        // Failure to make the object is thrown as the system's message text for the HRESULT, not
        // returned as null.
        throw platform::PlatformError(Win32SystemInfo().SystemMessage(static_cast<DWORD>(result)));
    }
    return std::make_unique<Win32ShellLink>(std::move(object));
}

std::optional<platform::ShellLinkFields> Win32ShellLinks::Read(const std::wstring& linkFile) {
    HRESULT result = S_OK;
    LinkObject object = MakeLinkObject(result);
    // The || short-circuits, so Load is only reached when file was obtained.
    if (FAILED(result) || FAILED(object.file->Load(linkFile.c_str(), STGM_READ))) {
        return std::nullopt;
    }
    IShellLinkW* link = object.link.Get();
    platform::ShellLinkFields fields;
    fields.description =
        LinkString(INFOTIPSIZE, [link](wchar_t* b, int n) { return link->GetDescription(b, n); });
    fields.path = LinkString(
        MAX_PATH, [link](wchar_t* b, int n) { return link->GetPath(b, n, nullptr, SLGP_RAWPATH); });
    fields.arguments =
        LinkString(INFOTIPSIZE, [link](wchar_t* b, int n) { return link->GetArguments(b, n); });
    fields.workingDirectory =
        LinkString(MAX_PATH, [link](wchar_t* b, int n) { return link->GetWorkingDirectory(b, n); });
    return fields;
}

std::wstring Win32ShellLinks::FolderPath(platform::ShellFolder folder) {
    wchar_t path[MAX_PATH] = {};
    const HRESULT result =
        ::SHGetFolderPathW(nullptr, static_cast<int>(folder), nullptr, SHGFP_TYPE_CURRENT, path);
    // Only S_OK gives a path; S_FALSE and every error give an empty string.
    return result == S_OK ? std::wstring(path) : std::wstring();
}

}  // namespace dovani::win32

/*
 * Message boxes and the shell's folder browser, parented to whatever window SetOwner last gave.
 * The browser is rooted at the desktop, starts at the given folder and returns a file-system path.
 */
#include "platform/win32/Win32Dialogs.h"

#include "platform/win32/Handles.h"

namespace dovani::win32 {

namespace {

// Preselects the starting folder once the browser window exists.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM initialFolder) {
    // The initial folder arrives as the string pointer placed in lParam. TRUE tells
    // BFFM_SETSELECTIONW it is a path, not an item list.
    if (message == BFFM_INITIALIZED && initialFolder != 0) {
        ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, initialFolder);
    }
    return 0;
}

}  // namespace

int Win32Dialogs::MessageBox(const std::wstring& text, const std::wstring& caption,
                             unsigned flags) {
    return ::MessageBoxW(static_cast<HWND>(owner_), text.c_str(), caption.c_str(), flags);
}

std::optional<std::wstring> Win32Dialogs::BrowseForFolder(const std::wstring& title,
                                                          const std::wstring& initialFolder) {
    const ComApartment apartment;  // the new dialog style needs COM on this thread
    const HWND owner = static_cast<HWND>(owner_);
    CoTaskMemory<LPITEMIDLIST> desktop;
    ::SHGetSpecialFolderLocation(owner, CSIDL_DESKTOP, desktop.Receive());

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = desktop.Get();
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    // An empty folder passes 0, so the callback selects nothing.
    info.lParam = initialFolder.empty() ? 0 : reinterpret_cast<LPARAM>(initialFolder.c_str());

    // CoTaskMemory frees the item list the shell allocated.
    const CoTaskMemory<LPITEMIDLIST> chosen(::SHBrowseForFolderW(&info));
    if (!chosen) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    // A choice with no file-system path, such as a virtual folder, counts as no choice.
    if (!::SHGetPathFromIDListW(chosen.Get(), path)) return std::nullopt;
    return std::wstring(path);
}

}  // namespace dovani::win32

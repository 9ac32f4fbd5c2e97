// The program entry: the composition root that builds the real adapters, the installer's form
// and its window, and runs the start-up and the message loop.
#include "platform/win32/WindowsApi.h"
// after the Windows headers
#include <commctrl.h>

#include <exception>
#include <optional>
#include <string>

#include "core/ExitCodes.h"
#include "core/Settings.h"
#include "core/SetupArguments.h"
#include "core/SetupMain.h"
#include "model/SetupCommonConst.h"
#include "platform/PlatformError.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Handles.h"
#include "platform/win32/MainWindow.h"
#include "platform/win32/Win32DialogHost.h"
#include "platform/win32/Win32Platform.h"

namespace {

using namespace dovani;

// Libraries load from the system folder only, never from the folder the installer was started
// from (a download folder full of other files). Older systems lack the call; they keep the
// default order less the current folder.
void RestrictDllSearch() {
    ::SetDllDirectoryW(L"");
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    auto restrict = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
    if (restrict) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The demo and the tests point the installer at their own server; the trusted keys stay built in.
std::optional<std::wstring> UpdateServerOverride() {
    wchar_t buffer[256];
    const DWORD length = ::GetEnvironmentVariableW(L"DOVANI_UPDATE_SERVER", buffer, 256);
    if (length == 0 || length >= 256) return std::nullopt;
    return std::wstring(buffer, length);
}

void RegisterControlClasses() {
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof(classes);
    classes.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&classes);
}

void RunMessageLoop(HWND window) {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::IsWindow(window) && ::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// FormCreate; when the start-up lets it, the window shows and the user works until it closes
// (an unattended run keeps the window hidden and ends after its installation); FormDestroy in
// every case. The form's exit code is the program's.
int Run(HINSTANCE instance) {
    win32::Win32Platform adapters;
    platform::Platform os = adapters.Ports();

    const auto settings = core::LoadSettings(UpdateServerOverride());
    core::TSetupMainForm form(os, settings.Server(), settings.Credentials());
    win32::MainWindow window(instance, form.Window());
    adapters.dialogs.SetOwner(window.Handle());
    win32::Win32DialogHost dialogHost(instance, window.Handle(), adapters.dialogs);
    form.SetDialogHost(&dialogHost);
    form.FormCreate();
    if (!form.Terminated()) {
        if (!form.Unattended()) form.Window().Show();
        form.FormShow();
        if (!form.Terminated()) RunMessageLoop(window.Handle());
    }
    form.FormDestroy();
    return form.ExitCode();
}

// An unattended run shows nothing, not even the last error; its exit code tells.
bool StartedUnattended() {
    return core::ReadSetupArguments(win32::SplitCommandLine(::GetCommandLineW())).silent;
}

void ShowFatal(const std::wstring& text) {
    ::MessageBoxW(nullptr, text.c_str(), model::ApplicationTitle, MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    RestrictDllSearch();
    RegisterControlClasses();
    win32::ComApartment com;
    try {
        return Run(instance);
    } catch (const platform::PlatformError& error) {
        if (!StartedUnattended()) ShowFatal(error.Text());
    } catch (const std::exception& error) {
        const std::string what = error.what();
        if (!StartedUnattended()) ShowFatal(std::wstring(what.begin(), what.end()));
    }
    return core::exitcode::Failed;
}

/* The demo product's COM control: DllRegisterServer writes "<control>.registered" beside itself,
   so that a test or the demo can see that the installer registered it; DllUnregisterServer
   removes that file again. It needs nothing beyond kernel32. */
#include <windows.h>

static HMODULE self;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

static BOOL MarkerPath(wchar_t* path, DWORD size) {
    DWORD length = GetModuleFileNameW(self, path, size - 16);
    if (length == 0 || length >= size - 16) return FALSE;
    lstrcatW(path, L".registered");
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) {
    static const char text[] = "registered";
    wchar_t path[MAX_PATH + 16];
    DWORD written = 0;
    HANDLE file;
    if (!MarkerPath(path, MAX_PATH + 16)) return E_FAIL;
    file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    WriteFile(file, text, sizeof text - 1, &written, NULL);
    CloseHandle(file);
    return written == sizeof text - 1 ? S_OK : E_FAIL;
}

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) {
    wchar_t path[MAX_PATH + 16];
    if (!MarkerPath(path, MAX_PATH + 16)) return E_FAIL;
    return DeleteFileW(path) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

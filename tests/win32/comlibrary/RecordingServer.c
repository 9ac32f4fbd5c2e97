/* A COM library that records its registration: DllRegisterServer writes "<library>.registered"
   beside itself, DllUnregisterServer removes it. It imports ComHelper.dll from its own folder. */
#include <windows.h>

/* This import ties the library to ComHelper.dll, so the library loads only when the loader
   searches its own folder. */
__declspec(dllimport) int WINAPI ComHelperMarker(void);

/* This library's own module handle, set on process attach, so that MarkerPath names this file and
   not the host program. */
static HMODULE self;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

static BOOL MarkerPath(wchar_t* path, DWORD size) {
    /* Keeps 16 characters free for ".registered" and its terminator; a length that reaches the
       limit means a truncated name, which is refused. */
    DWORD length = GetModuleFileNameW(self, path, size - 16);
    if (length == 0 || length >= size - 16) return FALSE;
    lstrcatW(path, L".registered");
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) {
    wchar_t path[MAX_PATH + 16];
    char text[16];
    DWORD written = 0;
    HANDLE file;
    if (!MarkerPath(path, MAX_PATH + 16)) return E_FAIL;
    file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    /* Writes the helper's number, so the marker shows that the import was resolved. */
    wsprintfA(text, "%d", ComHelperMarker());
    WriteFile(file, text, (DWORD)lstrlenA(text), &written, NULL);
    CloseHandle(file);
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) {
    wchar_t path[MAX_PATH + 16];
    if (!MarkerPath(path, MAX_PATH + 16)) return E_FAIL;
    /* A marker that is not there makes DeleteFileW fail, and that system error is returned as an
       HRESULT. */
    return DeleteFileW(path) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

/* A COM library whose registration reports that access was denied. */
#include <windows.h>

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) {
    return E_ACCESSDENIED;
}

/* A library without the registration entries. */
#include <windows.h>

__declspec(dllexport) int WINAPI SomethingElse(void) {
    return 1;
}

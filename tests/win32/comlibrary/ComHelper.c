/* A library the recording server imports: it loads only when the server's own folder is searched.
 */
#include <windows.h>

__declspec(dllexport) int WINAPI ComHelperMarker(void) {
    return 4171;
}

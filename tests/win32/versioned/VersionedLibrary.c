/* A library that only carries a version resource, for the version-reading tests. */
__declspec(dllexport) int DovaniVersionedLibrary(void) {
    return 0;
}

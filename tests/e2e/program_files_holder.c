/* Stands for a program that keeps one of the installed files open: opens the file named on its
   command line without sharing it, says "held" on standard output, and lets it go when its
   standard input ends. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    HANDLE file;
    if (argc != 2) {
        fputs("usage: program_files_holder <file>\n", stderr);
        return 2;
    }
    file = CreateFileW(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "cannot open %ls: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    fputs("held\n", stdout);
    fflush(stdout);
    while (getchar() != EOF) {
    }
    CloseHandle(file);
    return 0;
}

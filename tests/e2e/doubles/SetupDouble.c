/* A stand-in for a vendor's setup program in the end-to-end tests. One program serves every
 * package: what it does comes from a description appended to its own file after the line
 * "[dovani-double]" (tools/make-demo-packages.py writes the packages), one directive a line:
 *
 *   record=<file>              append the command line's arguments to this file (UTF-8, one line
 *                              per run), with the values named by mask= hidden
 *   mask=<prefix>              the value after this prefix (up to its closing quote, or the next
 *                              blank) is written as <masked:ok> when its SHA-256 is one of the
 *                              secret-sha256= lines, else as <masked>
 *   secret-sha256=<hex>        the digest of a value the test expects behind a mask
 *   key=<HKLM|HKCU>\<path>     create a registry key (the 32-bit view)
 *   string=<root>\<path>|<name>|<text>    write a string value
 *   dword=<root>\<path>|<name>|<number>   write a DWORD value
 *   folder=<path>              create a folder with its parents
 *   copy=<source>|<target>     copy a file, creating the target's folders
 *   exit=<number>              the exit code (default 0)
 *
 * Paths may hold environment variables (%ProgramFiles%). Lines starting with "#" are comments.
 * The record is written before anything else, so that a test sees how the double was called even
 * when a later directive fails; a failing directive ends the program with exit code 90. */
#include <windows.h>
/* after windows.h, whose types it uses */
#include <bcrypt.h>
#include <wchar.h>

#define MAX_SECRETS 8
#define MAX_MASKS 8
#define LINE_MAX_CHARS 4096

static const char kMarker[] = "\n[dovani-double]\n";

typedef struct {
    wchar_t* masks[MAX_MASKS];
    int maskCount;
    unsigned char secrets[MAX_SECRETS][32];
    int secretCount;
} Masking;

static int Fail(void) {
    ExitProcess(90);
    return 90;
}

static wchar_t* Widen(const char* text, int length) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text, length, NULL, 0);
    wchar_t* wide = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (size + 1) * sizeof(wchar_t));
    if (!wide) Fail();
    MultiByteToWideChar(CP_UTF8, 0, text, length, wide, size);
    return wide;
}

static char* Narrow(const wchar_t* text, int* length) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* narrow = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size + 1);
    if (!narrow) Fail();
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, size, NULL, NULL);
    *length = size - 1;
    return narrow;
}

static wchar_t* Expanded(const wchar_t* text) {
    DWORD size = ExpandEnvironmentStringsW(text, NULL, 0);
    wchar_t* out = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (size + 1) * sizeof(wchar_t));
    if (!out) Fail();
    ExpandEnvironmentStringsW(text, out, size);
    return out;
}

/* The description: everything after the last marker in the program's own file. */
static wchar_t* ReadDescription(void) {
    wchar_t self[MAX_PATH * 4];
    if (!GetModuleFileNameW(NULL, self, MAX_PATH * 4)) return NULL;
    HANDLE file = CreateFileW(self, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return NULL;
    DWORD size = GetFileSize(file, NULL);
    char* bytes = HeapAlloc(GetProcessHeap(), 0, size + 1);
    DWORD read = 0;
    BOOL ok = bytes && ReadFile(file, bytes, size, &read, NULL) && read == size;
    CloseHandle(file);
    if (!ok) return NULL;
    const DWORD markerLength = sizeof(kMarker) - 1;
    for (DWORD at = size >= markerLength ? size - markerLength + 1 : 0; at-- > 0;) {
        if (memcmp(bytes + at, kMarker, markerLength) == 0) {
            return Widen(bytes + at + markerLength, (int)(size - at - markerLength));
        }
    }
    return NULL;
}

static int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

static void AddSecret(Masking* masking, const wchar_t* hex) {
    if (masking->secretCount == MAX_SECRETS || wcslen(hex) != 64) Fail();
    unsigned char* digest = masking->secrets[masking->secretCount++];
    for (int i = 0; i < 32; ++i) {
        int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) Fail();
        digest[i] = (unsigned char)(high * 16 + low);
    }
}

static void Sha256(const char* data, int length, unsigned char digest[32]) {
    BCRYPT_ALG_HANDLE algorithm = NULL;
    BCRYPT_HASH_HANDLE hash = NULL;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, NULL, 0) != 0) Fail();
    if (BCryptCreateHash(algorithm, &hash, NULL, 0, NULL, 0, 0) != 0 ||
        BCryptHashData(hash, (PUCHAR)data, (ULONG)length, 0) != 0 ||
        BCryptFinishHash(hash, digest, 32, 0) != 0) {
        Fail();
    }
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
}

static BOOL IsKnownSecret(const Masking* masking, const wchar_t* value, size_t length) {
    wchar_t* copy = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (length + 1) * sizeof(wchar_t));
    if (!copy) Fail();
    memcpy(copy, value, length * sizeof(wchar_t));
    int narrowLength = 0;
    char* narrow = Narrow(copy, &narrowLength);
    unsigned char digest[32];
    Sha256(narrow, narrowLength, digest);
    SecureZeroMemory(narrow, narrowLength);
    SecureZeroMemory(copy, length * sizeof(wchar_t));
    for (int i = 0; i < masking->secretCount; ++i) {
        if (memcmp(digest, masking->secrets[i], 32) == 0) return TRUE;
    }
    return FALSE;
}

/* The arguments after the program's own name, as the caller wrote them. */
static const wchar_t* Arguments(void) {
    const wchar_t* line = GetCommandLineW();
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

/* The arguments with every masked value replaced. */
static wchar_t* MaskedArguments(const Masking* masking) {
    const wchar_t* in = Arguments();
    size_t capacity = wcslen(in) + 16 * MAX_MASKS * 4 + 16;
    wchar_t* out = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, capacity * sizeof(wchar_t));
    if (!out) Fail();
    size_t used = 0;
    while (*in) {
        int matched = -1;
        for (int i = 0; i < masking->maskCount && matched < 0; ++i) {
            if (wcsncmp(in, masking->masks[i], wcslen(masking->masks[i])) == 0) matched = i;
        }
        if (matched < 0) {
            out[used++] = *in++;
            continue;
        }
        size_t prefix = wcslen(masking->masks[matched]);
        /* "/SAPWD=a b" as well as /SAPWD="a b" quotes the value. */
        BOOL quoted = used > 0 && out[used - 1] == L'"';
        memcpy(out + used, in, prefix * sizeof(wchar_t));
        used += prefix;
        in += prefix;
        quoted = quoted || *in == L'"' || masking->masks[matched][prefix - 1] == L'"';
        if (*in == L'"') out[used++] = *in++;
        const wchar_t* value = in;
        while (*in && (quoted ? *in != L'"' : (*in != L' ' && *in != L'\t'))) ++in;
        const wchar_t* mark =
            IsKnownSecret(masking, value, (size_t)(in - value)) ? L"<masked:ok>" : L"<masked>";
        size_t markLength = wcslen(mark);
        if (used + markLength + wcslen(in) + 1 > capacity) Fail();
        memcpy(out + used, mark, markLength * sizeof(wchar_t));
        used += markLength;
    }
    out[used] = 0;
    return out;
}

static void CreateFolders(const wchar_t* path) {
    wchar_t partial[LINE_MAX_CHARS];
    size_t length = wcslen(path);
    if (length >= LINE_MAX_CHARS) Fail();
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || path[i] == L'\\') {
            wcsncpy(partial, path, i);
            partial[i] = 0;
            if (i > 2 && !CreateDirectoryW(partial, NULL) &&
                GetLastError() != ERROR_ALREADY_EXISTS) {
                Fail();
            }
        }
    }
}

static void CreateParentFolders(const wchar_t* file) {
    wchar_t folder[LINE_MAX_CHARS];
    wcsncpy(folder, file, LINE_MAX_CHARS - 1);
    folder[LINE_MAX_CHARS - 1] = 0;
    wchar_t* slash = wcsrchr(folder, L'\\');
    if (slash) {
        *slash = 0;
        CreateFolders(folder);
    }
}

static void Record(const wchar_t* file, const Masking* masking) {
    wchar_t* arguments = MaskedArguments(masking);
    CreateParentFolders(file);
    HANDLE handle = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE) Fail();
    int length = 0;
    char* text = Narrow(arguments, &length);
    DWORD written = 0;
    BOOL ok = WriteFile(handle, text, (DWORD)length, &written, NULL) &&
              WriteFile(handle, "\r\n", 2, &written, NULL);
    CloseHandle(handle);
    if (!ok) Fail();
}

/* "HKLM\path" into its root and path; the path points into the text. */
static HKEY Root(wchar_t* text, wchar_t** path) {
    wchar_t* slash = wcschr(text, L'\\');
    if (!slash) Fail();
    *slash = 0;
    *path = slash + 1;
    if (_wcsicmp(text, L"HKLM") == 0) return HKEY_LOCAL_MACHINE;
    if (_wcsicmp(text, L"HKCU") == 0) return HKEY_CURRENT_USER;
    Fail();
    return NULL;
}

static HKEY CreateKey(wchar_t* text) {
    wchar_t* path = NULL;
    HKEY root = Root(text, &path);
    HKEY key = NULL;
    if (RegCreateKeyExW(root, path, 0, NULL, 0, KEY_WRITE | KEY_WOW64_32KEY, NULL, &key, NULL) !=
        ERROR_SUCCESS) {
        Fail();
    }
    return key;
}

/* Splits "a|b|c" in place into at most `count` fields; all of them must be there. */
static void Fields(wchar_t* text, wchar_t** fields, int count) {
    for (int i = 0; i < count; ++i) {
        fields[i] = text;
        if (i + 1 < count) {
            wchar_t* bar = wcschr(text, L'|');
            if (!bar) Fail();
            *bar = 0;
            text = bar + 1;
        }
    }
}

static void WriteValue(wchar_t* text, BOOL dword) {
    wchar_t* fields[3];
    Fields(text, fields, 3);
    HKEY key = CreateKey(fields[0]);
    LONG result;
    if (dword) {
        DWORD number = wcstoul(fields[2], NULL, 10);
        result = RegSetValueExW(key, fields[1], 0, REG_DWORD, (const BYTE*)&number, sizeof number);
    } else {
        wchar_t* data = Expanded(fields[2]);
        result = RegSetValueExW(key, fields[1], 0, REG_SZ, (const BYTE*)data,
                                (DWORD)((wcslen(data) + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) Fail();
}

static void Copy(wchar_t* text) {
    wchar_t* fields[2];
    Fields(text, fields, 2);
    wchar_t* source = Expanded(fields[0]);
    wchar_t* target = Expanded(fields[1]);
    CreateParentFolders(target);
    if (!CopyFileW(source, target, FALSE)) Fail();
}

/* The next line of the description, cut off in place; NULL at the end. */
static wchar_t* NextLine(wchar_t** cursor) {
    wchar_t* line = *cursor;
    if (!line || !*line) return NULL;
    wchar_t* end = wcschr(line, L'\n');
    if (end) {
        *end = 0;
        *cursor = end + 1;
    } else {
        *cursor = line + wcslen(line);
    }
    size_t length = wcslen(line);
    if (length && line[length - 1] == L'\r') line[length - 1] = 0;
    return line;
}

static BOOL Is(const wchar_t* line, const wchar_t* directive, wchar_t** value) {
    size_t length = wcslen(directive);
    if (wcsncmp(line, directive, length) != 0 || line[length] != L'=') return FALSE;
    *value = (wchar_t*)line + length + 1;
    return TRUE;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance, (void)previous, (void)commandLine, (void)show;
    wchar_t* description = ReadDescription();
    if (!description) return Fail();

    /* First pass: the masks and the record, before any work. */
    Masking masking = {0};
    wchar_t* recordFile = NULL;
    UINT exitCode = 0;
    wchar_t* copy = HeapAlloc(GetProcessHeap(), 0, (wcslen(description) + 1) * sizeof(wchar_t));
    if (!copy) return Fail();
    wcscpy(copy, description);
    wchar_t* cursor = copy;
    for (wchar_t* line; (line = NextLine(&cursor)) != NULL;) {
        wchar_t* value = NULL;
        if (Is(line, L"mask", &value)) {
            if (masking.maskCount == MAX_MASKS || !*value) return Fail();
            masking.masks[masking.maskCount++] = value;
        } else if (Is(line, L"secret-sha256", &value)) {
            AddSecret(&masking, value);
        } else if (Is(line, L"record", &value)) {
            recordFile = Expanded(value);
        } else if (Is(line, L"exit", &value)) {
            exitCode = (UINT)wcstoul(value, NULL, 10);
        }
    }
    if (recordFile) Record(recordFile, &masking);

    cursor = description;
    for (wchar_t* line; (line = NextLine(&cursor)) != NULL;) {
        wchar_t* value = NULL;
        if (Is(line, L"key", &value)) {
            RegCloseKey(CreateKey(value));
        } else if (Is(line, L"string", &value)) {
            WriteValue(value, FALSE);
        } else if (Is(line, L"dword", &value)) {
            WriteValue(value, TRUE);
        } else if (Is(line, L"folder", &value)) {
            CreateFolders(Expanded(value));
        } else if (Is(line, L"copy", &value)) {
            Copy(value);
        }
    }
    return (int)exitCode;
}

// Fetches files from an update server folder with the installer's own download code and real
// adapters, then prints the time the batch took and the process's peak working set. Run by
// tools/bench-download.sh; not a test.
//   bench-download.exe <folder address ending in "/"> <target folder> <file name>...
#include "platform/win32/WindowsApi.h"
// after the Windows headers
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "model/SetupContext.h"
#include "model/Text.h"
#include "platform/win32/Win32Platform.h"
#include "toolkit/Download.h"

namespace {

using namespace dovani;

std::size_t PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return 0;
    return counters.PeakWorkingSetSize;
}

int Run(const std::wstring& folderUrl, const std::wstring& target,
        const std::vector<std::wstring>& names) {
    win32::Win32Platform adapters;
    platform::Platform os = adapters.Ports();
    model::SetupState state;
    model::WindowModel window;
    model::Messages messages(adapters.dialogs, window);
    model::SetupContext ctx{os, state, window, messages};
    state.SourceFolder = model::IncludeBackslash(target);

    const auto server = core::DefaultSettings().Server();
    const auto start = std::chrono::steady_clock::now();
    const auto results =
        toolkit::DownloadFiles(ctx, server, L"", names, toolkit::DateCheck::Off, folderUrl);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    adapters.checkAndHold.ReleaseAllFiles();

    int fetched = 0;
    for (const bool ok : results) fetched += ok ? 1 : 0;
    std::printf("seconds=%.3f peak_bytes=%zu fetched=%d of %zu last_error=%u\n", took.count(),
                PeakWorkingSet(), fetched, names.size(), adapters.system.LastError());
    return fetched == static_cast<int>(names.size()) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: bench-download <folder address/> <target folder> <name>...\n", stderr);
        return 2;
    }
    return Run(argv[1], argv[2], std::vector<std::wstring>(argv + 3, argv + argc));
}

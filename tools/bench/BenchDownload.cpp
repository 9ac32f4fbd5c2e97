// Fetches files from an update server folder with the installer's own download code and real
// adapters (transfer, index check, hold), copies them into a destination folder as the steps do,
// then prints the time of each phase and the process's peak working set. Run by
// tools/bench-download.sh; not a test.
//   bench-download.exe <folder address ending in "/"> <working folder> <destination folder>
//                      <file name>...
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
#include "toolkit/FilePlacement.h"

namespace {

using namespace dovani;
using Clock = std::chrono::steady_clock;

std::size_t PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return 0;
    return counters.PeakWorkingSetSize;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Run(const std::wstring& folderUrl, const std::wstring& working, const std::wstring& destination,
        const std::vector<std::wstring>& names) {
    win32::Win32Platform adapters;
    platform::Platform os = adapters.Ports();
    model::SetupState state;
    model::WindowModel window;
    model::Messages messages(adapters.dialogs, window);
    model::SetupContext ctx{os, state, window, messages};
    state.SourceFolder = model::IncludeBackslash(working);

    const auto server = core::DefaultSettings().Server();
    const auto start = Clock::now();
    const auto results =
        toolkit::DownloadFiles(ctx, server, L"", names, toolkit::DateCheck::Off, folderUrl);
    const double download = SecondsSince(start);
    const std::uint32_t lastError = adapters.system.LastError();

    const auto copyStart = Clock::now();
    int copied = 0;
    for (const auto& name : names) {
        const bool ok = toolkit::CopySetupFile(ctx, state.SourceFolder + name,
                                               model::IncludeBackslash(destination) + name);
        copied += ok ? 1 : 0;
    }
    const double copy = SecondsSince(copyStart);
    adapters.checkAndHold.ReleaseAllFiles();

    int fetched = 0;
    for (const bool ok : results) fetched += ok ? 1 : 0;
    std::printf(
        "download_seconds=%.3f copy_seconds=%.3f peak_bytes=%zu fetched=%d copied=%d of %zu "
        "last_error=%u\n",
        download, copy, PeakWorkingSet(), fetched, copied, names.size(), lastError);
    const auto all = static_cast<int>(names.size());
    return fetched == all && copied == all ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fputs(
            "usage: bench-download <folder address/> <working folder> <destination folder> "
            "<name>...\n",
            stderr);
        return 2;
    }
    return Run(argv[1], argv[2], argv[3], std::vector<std::wstring>(argv + 4, argv + argc));
}

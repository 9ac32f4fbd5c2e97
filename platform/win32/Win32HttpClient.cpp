#include "platform/win32/Win32HttpClient.h"

#include <chrono>

#include "platform/win32/HttpExchange.h"
#include "platform/win32/WindowsApi.h"
// after windows.h
#include <wininet.h>

namespace dovani::win32 {

namespace {

using platform::HttpGetResult;
using Clock = std::chrono::steady_clock;

constexpr DWORD kSliceMilliseconds = 50;
constexpr auto kReportInterval = std::chrono::milliseconds(200);
// The system's own time-outs come first; this one only catches a library that waits past them.
constexpr auto kTimeoutMargin = std::chrono::milliseconds(1000);

}  // namespace

// Handles the window's messages until the request is finished. The progress handler hears of the
// bytes a few times a second and may stop the request; a request that stays silent for longer
// than its time-outs allow is given up.
Win32HttpClient::Wait Win32HttpClient::WaitFor(HttpExchange& exchange,
                                               const platform::HttpProgress& progress) {
    const HANDLE finished = exchange.Finished();
    const auto silence = std::chrono::milliseconds(connectTimeout_) +
                         std::chrono::milliseconds(readTimeout_) + kTimeoutMargin;
    auto nextReport = Clock::now() + kReportInterval;
    auto lastChange = Clock::now();
    std::uint64_t lastBytes = 0;
    for (;;) {
        pump_.ProcessMessages();
        const DWORD wait =
            ::MsgWaitForMultipleObjects(1, &finished, FALSE, kSliceMilliseconds, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) return Wait::Finished;
        const auto now = Clock::now();
        const std::uint64_t bytes = exchange.Received();
        if (bytes != lastBytes) {
            lastBytes = bytes;
            lastChange = now;
        } else if (now - lastChange > silence) {
            exchange.Cancel();
            return Wait::TimedOut;
        }
        if (progress && now >= nextReport) {
            nextReport = now + kReportInterval;
            if (!progress(bytes)) {
                exchange.Cancel();
                return Wait::Cancelled;
            }
        }
    }
}

bool Win32HttpClient::Head(const std::wstring& url, platform::HttpResponse& response) {
    response = {};
    HttpExchange exchange({L"HEAD", url, {}, connectTimeout_, readTimeout_, 0});
    if (WaitFor(exchange, {}) != Wait::Finished) {
        ::SetLastError(ERROR_INTERNET_TIMEOUT);
        return false;
    }
    response = exchange.Response();
    ::SetLastError(exchange.Error());
    return exchange.Result() == HttpGetResult::Done;
}

HttpGetResult Win32HttpClient::Get(const std::wstring& url, const std::wstring& path,
                                   std::uint64_t limit, const platform::HttpProgress& progress,
                                   platform::HttpResponse& response) {
    response = {};
    HttpExchange exchange({L"GET", url, path, connectTimeout_, readTimeout_, limit});
    switch (WaitFor(exchange, progress)) {
        case Wait::Cancelled:
            return HttpGetResult::Cancelled;
        case Wait::TimedOut:
            ::SetLastError(ERROR_UNEXP_NET_ERR);
            return HttpGetResult::Failed;
        case Wait::Finished:
            break;
    }
    response = exchange.Response();
    if (progress && exchange.Received() > 0) progress(exchange.Received());
    ::SetLastError(exchange.Error());
    return exchange.Result();
}

}  // namespace dovani::win32

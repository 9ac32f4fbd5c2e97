#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/HttpClient.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

// What one request asks for. A HEAD has no `path`; a GET streams its body there.
struct HttpRequestArgs {
    const wchar_t* verb = L"HEAD";
    std::wstring url;
    std::wstring path;
    unsigned connectTimeout = 60000;
    unsigned readTimeout = 60000;
    std::uint64_t limit = 0;
};

// One request, run on a worker thread so that the thread that asked for it stays free for its
// window. The worker owns nothing but a share of the request's state: cancelling closes the
// request's handles and the file at once, and a worker that the network still holds afterwards
// (some WinINet versions finish a blocked read before they notice the close) ends on its own
// without touching anything the caller sees again.
class HttpExchange {
  public:
    explicit HttpExchange(HttpRequestArgs args);
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
    ~HttpExchange();

    // Signalled once the worker is finished; the results below are final from then on.
    HANDLE Finished() const;
    std::uint64_t Received() const;
    void Cancel();

    const platform::HttpResponse& Response() const;
    // For a HEAD, Done means a 2xx answer.
    platform::HttpGetResult Result() const;
    DWORD Error() const;

    // Shared by the caller and the worker; opaque outside the exchange's own unit.
    struct State;

  private:
    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace dovani::win32

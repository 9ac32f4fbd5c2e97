#include "platform/win32/HttpExchange.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/HttpDate.h"
#include "platform/win32/RequestPath.h"
// after windows.h
#include <wininet.h>

namespace dovani::win32 {

namespace {

using platform::HttpGetResult;

struct InternetHandleTraits {
    using Value = HINTERNET;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::InternetCloseHandle(v); }
};
using InternetHandle = UniqueResource<InternetHandleTraits>;

// Reads grow while the line keeps up and shrink when it does not, so that large files go in few
// system calls and a slow line still shows progress a few times a second.
constexpr DWORD kSmallestRead = 16 * 1024;
constexpr DWORD kFirstRead = 64 * 1024;
constexpr DWORD kLargestRead = 1024 * 1024;
constexpr auto kQuickRead = std::chrono::milliseconds(100);
constexpr auto kSlowRead = std::chrono::milliseconds(400);

}  // namespace

struct HttpExchange::State {
    explicit State(HttpRequestArgs a)
        : args(std::move(a)), finished(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    HttpRequestArgs args;
    UniqueHandle finished;
    std::atomic<std::uint64_t> received{0};
    // Written by the worker before `finished` is signalled, read by the caller after it.
    platform::HttpResponse response;
    HttpGetResult result = HttpGetResult::Failed;
    DWORD error = 0;

    // Shared with Cancel, which may close them while the worker waits on the network.
    std::mutex lock;
    bool cancelled = false;
    InternetHandle session, connection, request;
    UniqueHandle file;

    // Keeps a new handle unless the request was cancelled meanwhile; then it goes at once.
    bool Keep(InternetHandle State::*slot, HINTERNET handle) {
        const std::lock_guard<std::mutex> guard(lock);
        if (cancelled || handle == nullptr) {
            if (handle != nullptr) ::InternetCloseHandle(handle);
            return false;
        }
        (this->*slot).Reset(handle);
        return true;
    }
    HINTERNET Current(InternetHandle State::*slot) {
        const std::lock_guard<std::mutex> guard(lock);
        return cancelled ? nullptr : (this->*slot).Get();
    }
    bool Write(const char* data, DWORD size) {
        const std::lock_guard<std::mutex> guard(lock);
        DWORD written = 0;
        return !cancelled && ::WriteFile(file.Get(), data, size, &written, nullptr) &&
               written == size;
    }
    void CloseAll() {
        const std::lock_guard<std::mutex> guard(lock);
        cancelled = true;
        request.Reset();
        connection.Reset();
        session.Reset();
        file.Reset();
    }
};

namespace {

using State = HttpExchange::State;

bool Open(State& s) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    wchar_t host[256] = {}, path[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    if (!::InternetCrackUrlW(s.args.url.c_str(), 0, 0, &parts)) return false;
    if (!s.Keep(&State::session, ::InternetOpenW(L"DovaniShopSetup", INTERNET_OPEN_TYPE_PRECONFIG,
                                                 nullptr, nullptr, 0)))
        return false;
    const HINTERNET session = s.Current(&State::session);
    DWORD connect = s.args.connectTimeout, read = s.args.readTimeout;
    ::InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
    ::InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &read, sizeof(read));
    ::InternetSetOptionW(session, INTERNET_OPTION_SEND_TIMEOUT, &read, sizeof(read));
    if (!s.Keep(&State::connection, ::InternetConnectW(session, host, parts.nPort, nullptr, nullptr,
                                                       INTERNET_SERVICE_HTTP, 0, 0)))
        return false;
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                        INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES |
                        INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;
    const std::wstring target = EncodeRequestPath(path);
    if (!s.Keep(&State::request,
                ::HttpOpenRequestW(s.Current(&State::connection), s.args.verb, target.c_str(),
                                   nullptr, nullptr, nullptr, flags, 0)))
        return false;
    const HINTERNET request = s.Current(&State::request);
    // Every request has a session of its own, so a kept connection would serve nobody; closing it
    // also spares reading the rest of a body that is refused before its end.
    static constexpr wchar_t kHeaders[] = L"Connection: close\r\n";
    return request && ::HttpSendRequestW(request, kHeaders, static_cast<DWORD>(-1L), nullptr, 0);
}

std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (; *text; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
    return narrow;
}

// The time goes through our own reading of the text: asking the system for it as a SYSTEMTIME
// crashes some WinINet versions on values it cannot convert.
void ReadHeaders(HINTERNET request, platform::HttpResponse& response) {
    DWORD status = 0, size = sizeof(status);
    if (::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                         nullptr)) {
        response.status = static_cast<int>(status);
    }
    wchar_t length[32] = {};
    size = sizeof(length);
    if (::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, length, &size, nullptr)) {
        wchar_t* end = nullptr;
        const auto value = std::wcstoull(length, &end, 10);
        if (end != length && *end == L'\0') response.contentLength = value;
    }
    wchar_t modified[128] = {};
    size = sizeof(modified) - sizeof(wchar_t);
    if (::HttpQueryInfoW(request, HTTP_QUERY_LAST_MODIFIED, modified, &size, nullptr))
        response.lastModified = ParseHttpDate(Narrow(modified));
}

bool Succeeded(const platform::HttpResponse& response) {
    return response.status >= 200 && response.status < 300;
}

HttpGetResult Fail() {
    ::SetLastError(ERROR_UNEXP_NET_ERR);
    return HttpGetResult::Failed;
}

DWORD NextReadSize(DWORD size, std::chrono::steady_clock::duration took) {
    if (took < kQuickRead) return std::min(size * 2, kLargestRead);
    if (took > kSlowRead) return std::max(size / 2, kSmallestRead);
    return size;
}

// Reads up to the announced length and never past it: what follows on the connection is not
// this file's. A body without a length is read up to one byte past the limit.
HttpGetResult ReadBody(State& s) {
    const std::uint64_t end = s.response.contentLength.value_or(s.args.limit + 1);
    std::vector<char> buffer(kLargestRead);
    DWORD size = kFirstRead;
    std::uint64_t received = 0;
    while (received < end) {
        const HINTERNET request = s.Current(&State::request);
        const auto want = static_cast<DWORD>(std::min<std::uint64_t>(size, end - received));
        const auto start = std::chrono::steady_clock::now();
        DWORD read = 0;
        if (!request || !::InternetReadFile(request, buffer.data(), want, &read)) return Fail();
        if (read == 0) break;
        size = NextReadSize(size, std::chrono::steady_clock::now() - start);
        if (!s.Write(buffer.data(), read)) return HttpGetResult::Failed;
        received += read;
        s.received = received;
    }
    if (received > s.args.limit) return HttpGetResult::LongerThanLimit;
    if (s.response.contentLength && received != *s.response.contentLength) return Fail();
    return HttpGetResult::Done;
}

HttpGetResult Get(State& s) {
    if (!Open(s)) return Fail();
    ReadHeaders(s.Current(&State::request), s.response);
    if (!Succeeded(s.response)) return Fail();
    if (s.response.contentLength && *s.response.contentLength > s.args.limit)
        return HttpGetResult::LongerThanLimit;
    {
        const std::lock_guard<std::mutex> guard(s.lock);
        if (s.cancelled) return HttpGetResult::Cancelled;
        s.file.Reset(::CreateFileW(s.args.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!s.file) return HttpGetResult::Failed;
    }
    const auto result = ReadBody(s);
    // The file is complete on disk before the caller looks at it.
    const std::lock_guard<std::mutex> guard(s.lock);
    s.file.Reset();
    return result;
}

HttpGetResult Head(State& s) {
    if (!Open(s)) return HttpGetResult::Failed;
    ReadHeaders(s.Current(&State::request), s.response);
    return Succeeded(s.response) ? HttpGetResult::Done : HttpGetResult::Failed;
}

void Work(const std::shared_ptr<State>& state) {
    State& s = *state;
    s.result = s.args.path.empty() ? Head(s) : Get(s);
    s.error = ::GetLastError();
    ::SetEvent(s.finished.Get());
}

}  // namespace

HttpExchange::HttpExchange(HttpRequestArgs args)
    : state_(std::make_shared<State>(std::move(args))), worker_(Work, state_) {}

HttpExchange::~HttpExchange() {
    Cancel();
    if (::WaitForSingleObject(Finished(), 0) == WAIT_OBJECT_0) {
        worker_.join();
    } else {
        worker_.detach();
    }
}

HANDLE HttpExchange::Finished() const {
    return state_->finished.Get();
}
std::uint64_t HttpExchange::Received() const {
    return state_->received;
}
void HttpExchange::Cancel() {
    state_->CloseAll();
}
const platform::HttpResponse& HttpExchange::Response() const {
    return state_->response;
}
platform::HttpGetResult HttpExchange::Result() const {
    return state_->result;
}
DWORD HttpExchange::Error() const {
    return state_->error;
}

}  // namespace dovani::win32

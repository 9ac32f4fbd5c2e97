#include "platform/win32/Win32HttpClient.h"

#include <algorithm>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/WindowsApi.h"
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

constexpr DWORD kErrorUnexpectedNetwork = 59;

// One request: the session, the connection and the request handle, closed in reverse order.
struct Request {
    InternetHandle session, connection, request;
};

bool Open(Request& r, const wchar_t* verb, const std::wstring& url, unsigned connectTimeout,
          unsigned readTimeout) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    wchar_t host[256] = {}, path[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    if (!::InternetCrackUrlW(url.c_str(), 0, 0, &parts)) return false;
    r.session.Reset(
        ::InternetOpenW(L"DovaniShopSetup", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!r.session) return false;
    DWORD connect = connectTimeout, read = readTimeout;
    ::InternetSetOptionW(r.session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connect,
                         sizeof(connect));
    ::InternetSetOptionW(r.session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &read, sizeof(read));
    ::InternetSetOptionW(r.session.Get(), INTERNET_OPTION_SEND_TIMEOUT, &read, sizeof(read));
    r.connection.Reset(::InternetConnectW(r.session.Get(), host, parts.nPort, nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0));
    if (!r.connection) return false;
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                        INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES |
                        INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;
    r.request.Reset(
        ::HttpOpenRequestW(r.connection.Get(), verb, path, nullptr, nullptr, nullptr, flags, 0));
    return r.request && ::HttpSendRequestW(r.request.Get(), nullptr, 0, nullptr, 0);
}

void ReadHeaders(HINTERNET request, platform::HttpResponse& response) {
    DWORD status = 0, size = sizeof(status);
    if (::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                         nullptr)) {
        response.status = static_cast<int>(status);
    }
    wchar_t length[32] = {};
    size = sizeof(length);
    if (::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, length, &size, nullptr)) {
        response.contentLength = std::wcstoull(length, nullptr, 10);
    }
    SYSTEMTIME modified{};
    size = sizeof(modified);
    FILETIME time{};
    if (::HttpQueryInfoW(request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &modified,
                         &size, nullptr) &&
        ::SystemTimeToFileTime(&modified, &time)) {
        response.lastModified =
            (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    }
}

bool Succeeded(const platform::HttpResponse& response) {
    return response.status >= 200 && response.status < 300;
}

HttpGetResult Fail() {
    ::SetLastError(kErrorUnexpectedNetwork);
    return HttpGetResult::Failed;
}

}  // namespace

bool Win32HttpClient::Head(const std::wstring& url, platform::HttpResponse& response) {
    response = {};
    Request r;
    if (!Open(r, L"HEAD", url, connectTimeout_, readTimeout_)) return false;
    ReadHeaders(r.request.Get(), response);
    return Succeeded(response);
}

HttpGetResult Win32HttpClient::Get(const std::wstring& url, const std::wstring& path,
                                   std::uint64_t limit, const platform::HttpProgress& progress,
                                   platform::HttpResponse& response) {
    response = {};
    Request r;
    if (!Open(r, L"GET", url, connectTimeout_, readTimeout_)) return Fail();
    ReadHeaders(r.request.Get(), response);
    if (!Succeeded(response)) return Fail();
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return HttpGetResult::Failed;
    std::vector<char> buffer(256 * 1024);
    std::uint64_t received = 0;
    for (;;) {
        DWORD read = 0;
        if (!::InternetReadFile(r.request.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                &read)) {
            return Fail();
        }
        if (read == 0) break;
        // Keep one byte beyond the limit at most: enough to know the body was too long.
        const DWORD kept = static_cast<DWORD>(std::min<std::uint64_t>(read, limit + 1 - received));
        DWORD written = 0;
        if (!::WriteFile(file.Get(), buffer.data(), kept, &written, nullptr) || written != kept) {
            return HttpGetResult::Failed;
        }
        received += kept;
        if (received > limit) return HttpGetResult::LongerThanLimit;
        if (progress) progress(received);
    }
    if (response.contentLength && received != *response.contentLength) return Fail();
    return HttpGetResult::Done;
}

}  // namespace dovani::win32

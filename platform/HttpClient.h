#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/FileSystem.h"

namespace dovani::platform {

// What a response told about the file behind an address.
struct HttpResponse {
    int status = 0;  // 0: no response arrived
    std::optional<std::uint64_t> contentLength;
    std::optional<FileTime> lastModified;  // UTC, as the server sent it
};

enum class HttpGetResult {
    Done,             // the whole body is in the file
    Failed,           // no connection, a time-out, a status other than 2xx, or a body cut short
    LongerThanLimit,  // more bytes came than the caller allowed; the file holds a part only
};

// Bytes of the body received so far; the installer pumps window messages here.
using HttpProgress = std::function<void(std::uint64_t bytes)>;

// A plain HTTP client on the window's thread, through the system's proxy settings.
class HttpClient {
  public:
    virtual ~HttpClient() = default;

    virtual void SetConnectTimeout(unsigned milliseconds) = 0;
    virtual void SetReadTimeout(unsigned milliseconds) = 0;

    // False when no 2xx answer came; `response.status` then holds the status received, if any.
    virtual bool Head(const std::wstring& url, HttpResponse& response) = 0;

    // Streams the body into `path` (created or replaced) without holding it in memory, and stops
    // once more than `limit` bytes arrive. A body shorter than the announced length fails.
    virtual HttpGetResult Get(const std::wstring& url, const std::wstring& path,
                              std::uint64_t limit, const HttpProgress& progress,
                              HttpResponse& response) = 0;
};

}  // namespace dovani::platform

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
    LongerThanLimit,  // the server announced or sent more than the caller allowed; nothing more
                      // than the limit is kept
    Cancelled,        // the progress handler asked to stop; the file holds a part only
};

// Bytes of the body received so far, reported on the caller's thread a few times a second while
// the transfer runs, and once more at its end. The installer moves its progress bar here and
// answers false to stop the transfer at once (the user cancelled).
using HttpProgress = std::function<bool(std::uint64_t bytes)>;

// A plain HTTP client through the system's proxy settings. A call returns when its request is
// done, but the caller's window keeps answering meanwhile: its messages are handled while the
// request waits on the network.
class HttpClient {
  public:
    virtual ~HttpClient() = default;

    virtual void SetConnectTimeout(unsigned milliseconds) = 0;
    virtual void SetReadTimeout(unsigned milliseconds) = 0;

    // False when no 2xx answer came; `response.status` then holds the status received, if any.
    virtual bool Head(const std::wstring& url, HttpResponse& response) = 0;

    // Streams the body into `path` (created or replaced) without holding it in memory. A body
    // announced longer than `limit` is not read at all; one without a length stops once more than
    // `limit` bytes arrived. Nothing past the announced length is read; a body shorter than the
    // announced length fails.
    virtual HttpGetResult Get(const std::wstring& url, const std::wstring& path,
                              std::uint64_t limit, const HttpProgress& progress,
                              HttpResponse& response) = 0;
};

}  // namespace dovani::platform

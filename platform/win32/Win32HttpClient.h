#pragma once

#include "platform/HttpClient.h"
#include "platform/MessagePump.h"

namespace dovani::win32 {

class HttpExchange;

// HTTP through WinINet with the system's proxy settings; nothing is cached, bodies stream to disk.
// Each request runs on a worker thread while the calling thread handles its window's messages.
class Win32HttpClient final : public platform::HttpClient {
  public:
    explicit Win32HttpClient(platform::MessagePump& pump) : pump_(pump) {}

    void SetConnectTimeout(unsigned milliseconds) override { connectTimeout_ = milliseconds; }
    void SetReadTimeout(unsigned milliseconds) override { readTimeout_ = milliseconds; }
    bool Head(const std::wstring& url, platform::HttpResponse& response) override;
    platform::HttpGetResult Get(const std::wstring& url, const std::wstring& path,
                                std::uint64_t limit, const platform::HttpProgress& progress,
                                platform::HttpResponse& response) override;

  private:
    enum class Wait { Finished, Cancelled, TimedOut };
    Wait WaitFor(HttpExchange& exchange, const platform::HttpProgress& progress);

    platform::MessagePump& pump_;
    unsigned connectTimeout_ = 60000;
    unsigned readTimeout_ = 60000;
};

}  // namespace dovani::win32

#pragma once

#include "platform/HttpClient.h"

namespace dovani::win32 {

// HTTP through WinINet with the system's proxy settings; nothing is cached, bodies stream to disk.
class Win32HttpClient final : public platform::HttpClient {
  public:
    void SetConnectTimeout(unsigned milliseconds) override { connectTimeout_ = milliseconds; }
    void SetReadTimeout(unsigned milliseconds) override { readTimeout_ = milliseconds; }
    bool Head(const std::wstring& url, platform::HttpResponse& response) override;
    platform::HttpGetResult Get(const std::wstring& url, const std::wstring& path,
                                std::uint64_t limit, const platform::HttpProgress& progress,
                                platform::HttpResponse& response) override;

  private:
    unsigned connectTimeout_ = 60000;
    unsigned readTimeout_ = 60000;
};

}  // namespace dovani::win32

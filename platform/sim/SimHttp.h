#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/HttpClient.h"

namespace dovani::sim {

// What an address on the simulated update server does when asked.
enum class SimFault {
    None,
    NotFound,     // 404
    Refused,      // no connection
    TimedOut,     // connected, but no answer within the read time-out
    ServerError,  // 500
    DropInBody,   // the connection ends after `dropAfter` bytes of the body
    NoLength,     // the body comes without Content-Length
};

struct SimHttpFile {
    std::string body;
    platform::FileTime lastModified = 0;
    SimFault fault = SimFault::None;
    // The fault applies to this many requests, then the file is served normally.
    int faultCount = 1000000;
    std::uint64_t dropAfter = 0;
    // Size of the pieces the body arrives in; a slow body comes in many small ones.
    std::uint64_t chunk = 64 * 1024;
    // Runs after each piece with the bytes received so far: a test closes the window here.
    std::function<void(std::uint64_t)> onChunk;
    // A HEAD answers with this length instead of the body's.
    std::optional<std::uint64_t> headLength;
};

struct SimHttpRequest {
    std::wstring method;
    std::wstring url;
    unsigned connectTimeout = 0;
    unsigned readTimeout = 0;
};

// The update server and the client in one: files at full addresses, faults, a log of requests.
// A GET writes into the simulated PC's file system.
class SimHttp : public platform::HttpClient {
  public:
    explicit SimHttp(platform::FileSystem& files) : files_(files) {}

    SimHttpFile& Put(const std::wstring& url, std::string body,
                     platform::FileTime lastModified = 0);
    SimHttpFile& At(const std::wstring& url);
    void Remove(const std::wstring& url);
    // Every address answers "no connection".
    void SetOffline(bool offline) { offline_ = offline; }

    const std::vector<SimHttpRequest>& Requests() const { return requests_; }
    std::vector<std::wstring> Urls(const std::wstring& method) const;
    void ClearRequests() { requests_.clear(); }

    void SetConnectTimeout(unsigned milliseconds) override { connectTimeout_ = milliseconds; }
    void SetReadTimeout(unsigned milliseconds) override { readTimeout_ = milliseconds; }
    bool Head(const std::wstring& url, platform::HttpResponse& response) override;
    platform::HttpGetResult Get(const std::wstring& url, const std::wstring& path,
                                std::uint64_t limit, const platform::HttpProgress& progress,
                                platform::HttpResponse& response) override;

  private:
    struct Answered {
        SimHttpFile* file = nullptr;  // nullptr: the request failed before any body
        bool drops = false;
    };
    Answered Answer(const std::wstring& method, const std::wstring& url,
                    platform::HttpResponse& response);

    platform::FileSystem& files_;
    std::map<std::wstring, SimHttpFile> server_;
    std::vector<SimHttpRequest> requests_;
    unsigned connectTimeout_ = 0;
    unsigned readTimeout_ = 0;
    bool offline_ = false;
};

}  // namespace dovani::sim

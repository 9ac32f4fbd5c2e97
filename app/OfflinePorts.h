#pragma once

#include "platform/HttpClient.h"
#include "platform/SignatureVerifier.h"

namespace dovani::app {

// Stand-ins for the network ports while this build has no Windows HTTP client and verifier:
// the update server is unreachable and nothing verifies, so no download is ever trusted.
class OfflineHttpClient final : public platform::HttpClient {
  public:
    void SetConnectTimeout(unsigned) override {}
    void SetReadTimeout(unsigned) override {}
    bool Head(const std::wstring&, platform::HttpResponse& response) override {
        response = {};
        return false;
    }
    platform::HttpGetResult Get(const std::wstring&, const std::wstring&, std::uint64_t,
                                const platform::HttpProgress&,
                                platform::HttpResponse& response) override {
        response = {};
        return platform::HttpGetResult::Failed;
    }
};

class RefusingVerifier final : public platform::SignatureVerifier {
  public:
    platform::Sha256Digest Sha256(std::string_view) override { return {}; }
    bool VerifyRsaSha256(std::string_view, std::string_view, std::string_view) override {
        return false;
    }
    std::optional<platform::Sha256Digest> HoldAndHashFile(const std::wstring&) override {
        return std::nullopt;
    }
    bool MoveHeldFile(const std::wstring&, const std::wstring&) override { return false; }
    void ReleaseFile(const std::wstring&) override {}
    void ReleaseAllFiles() override {}
};

}  // namespace dovani::app

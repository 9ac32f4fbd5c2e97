#pragma once

#include <set>
#include <string>

#include "platform/SignatureCheckAndHold.h"
#include "platform/sim/SimFileSystem.h"

namespace dovani::sim {

// The download check's cryptography on the host, through OpenSSL's libcrypto. Files are read
// from the simulated PC, and a held file is held open there: others can read it, not change it.
class OpenSslSignatureCheckAndHold : public platform::SignatureCheckAndHold {
  public:
    explicit OpenSslSignatureCheckAndHold(SimFileSystem& files) : files_(files) {}

    platform::Sha256Digest Sha256(std::string_view bytes) override;
    bool VerifyRsaSha256(std::string_view publicKey, std::string_view message,
                         std::string_view signature) override;
    std::optional<platform::Sha256Digest> HoldAndHashFile(const std::wstring& path) override;
    bool MoveHeldFile(const std::wstring& from, const std::wstring& to) override;
    void ReleaseFile(const std::wstring& path) override;
    void ReleaseAllFiles() override;

    bool IsHeld(const std::wstring& path) const;
    const std::set<std::wstring>& Held() const { return held_; }

  private:
    SimFileSystem& files_;
    std::set<std::wstring> held_;  // folded case
};

}  // namespace dovani::sim

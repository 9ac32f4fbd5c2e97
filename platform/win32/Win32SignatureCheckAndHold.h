#pragma once

#include <map>
#include <string>

#include "platform/SignatureCheckAndHold.h"
#include "platform/win32/Handles.h"

namespace dovani::win32 {

// SHA-256 through CNG (CryptoAPI's RSA/AES provider where CNG is missing), RSA signatures
// through CryptoAPI; held files are open handles that share reading only.
class Win32SignatureCheckAndHold final : public platform::SignatureCheckAndHold {
  public:
    Win32SignatureCheckAndHold() = default;
    Win32SignatureCheckAndHold(const Win32SignatureCheckAndHold&) = delete;
    Win32SignatureCheckAndHold& operator=(const Win32SignatureCheckAndHold&) = delete;

    platform::Sha256Digest Sha256(std::string_view bytes) override;
    bool VerifyRsaSha256(std::string_view publicKey, std::string_view message,
                         std::string_view signature) override;
    std::optional<platform::Sha256Digest> HoldAndHashFile(const std::wstring& path) override;
    bool MoveHeldFile(const std::wstring& from, const std::wstring& to) override;
    void ReleaseFile(const std::wstring& path) override;
    void ReleaseAllFiles() override { held_.clear(); }

  private:
    std::map<std::wstring, UniqueHandle> held_;  // upper-case paths
};

}  // namespace dovani::win32

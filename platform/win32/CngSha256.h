#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/SignatureCheckAndHold.h"

namespace dovani::win32 {

// SHA-256 through CNG (bcrypt.dll, Windows Vista and later), which uses the processor's SHA
// instructions where they exist. The library is loaded by full path from the system folder when
// first asked for; on a system without it `Available` is false and the caller hashes otherwise.
class CngSha256 {
  public:
    CngSha256();
    CngSha256(const CngSha256&) = delete;
    CngSha256& operator=(const CngSha256&) = delete;
    ~CngSha256();

    bool Available() const;
    bool Feed(const void* data, std::size_t size);
    std::optional<platform::Sha256Digest> Finish();

  private:
    struct Session;
    std::unique_ptr<Session> session_;
};

}  // namespace dovani::win32

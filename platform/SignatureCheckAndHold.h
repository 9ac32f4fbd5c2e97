#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dovani::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The download check's two jobs: its cryptography (digests, the index's signature), and the hold
// that keeps a checked file unchanged until the working folder goes: a file is hashed through a
// handle that denies writes and deletion to everyone else, and that handle stays open, so what
// was checked is what the steps use. Reading stays open to everyone: the steps copy, unpack and
// start held files. Whoever deletes a held file or its folder releases it first.
class SignatureCheckAndHold {
  public:
    virtual ~SignatureCheckAndHold() = default;

    virtual Sha256Digest Sha256(std::string_view bytes) = 0;

    // RSA PKCS#1 v1.5 signature over SHA-256 of `message`; `publicKey` is a DER
    // SubjectPublicKeyInfo. False for a malformed key or signature as for a wrong one.
    virtual bool VerifyRsaSha256(std::string_view publicKey, std::string_view message,
                                 std::string_view signature) = 0;

    // Opens the file, denying writes and deletion to others, and hashes it through that handle,
    // which stays open. Empty (with the last-error code set) when the file cannot be opened.
    virtual std::optional<Sha256Digest> HoldAndHashFile(const std::wstring& path) = 0;
    // Gives a held file another name without letting go of it: others cannot write it at any
    // moment of the move, so its digest still stands and it need not be read again. False (with
    // the last-error code set) when it is not held or cannot be moved; a file that did move but
    // cannot be proven the same is deleted.
    virtual bool MoveHeldFile(const std::wstring& from, const std::wstring& to) = 0;
    virtual void ReleaseFile(const std::wstring& path) = 0;
    virtual void ReleaseAllFiles() = 0;
};

}  // namespace dovani::platform

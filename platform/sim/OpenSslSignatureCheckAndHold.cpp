/*
 * Computes SHA-256 digests and checks RSA signatures with libcrypto, and acts out the file hold on
 * the simulated file system. HoldAndHashFile reads the file, marks it held open there and records
 * its case-folded path in held_. MoveHeldFile and ReleaseFile look in that set first, so they only
 * act on paths that HoldAndHashFile or an earlier move put there. The set and the file system's
 * held-open flag change together in every method.
 */
#include "platform/sim/OpenSslSignatureCheckAndHold.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/sim/SimNames.h"

namespace dovani::sim {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

platform::Sha256Digest OpenSslSignatureCheckAndHold::Sha256(std::string_view bytes) {
    platform::Sha256Digest digest{};
    unsigned int length = 0;
    // SHA-256 fills exactly the 32 bytes of the array; the API needs the length output but nothing
    // reads it.
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

bool OpenSslSignatureCheckAndHold::VerifyRsaSha256(std::string_view publicKey,
                                                   std::string_view message,
                                                   std::string_view signature) {
    // d2i_PUBKEY moves cursor past the bytes it parsed, and the trailing-bytes check below
    // compares against that position.
    const unsigned char* cursor = Bytes(publicKey);
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        d2i_PUBKEY(nullptr, &cursor, static_cast<long>(publicKey.size())));
    // Trailing bytes after the key mean a malformed key, not a shorter one.
    if (!key || cursor != Bytes(publicKey) + publicKey.size()) return false;
    // A well-formed key of any other algorithm is rejected, just as a wrong signature is.
    if (EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    // EVP_DigestVerify gives 1 on a match, 0 on a mismatch and a negative value on error, so
    // comparing with 1 also turns a malformed signature into false.
    return EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message),
                            message.size()) == 1;
}

std::optional<platform::Sha256Digest> OpenSslSignatureCheckAndHold::HoldAndHashFile(
    const std::wstring& path) {
    const auto bytes = files_.ReadBytes(path);
    if (!bytes) return std::nullopt;
    files_.SetHeldOpen(path, true);
    held_.insert(FoldCase(path));
    return Sha256(*bytes);
}

bool OpenSslSignatureCheckAndHold::MoveHeldFile(const std::wstring& from, const std::wstring& to) {
    if (!IsHeld(from)) return false;
    // The flag is lifted for the move and put back if the move fails, so a failed move leaves the
    // file held under its old name.
    files_.SetHeldOpen(from, false);
    if (!files_.MoveFile(from, to)) {
        files_.SetHeldOpen(from, true);
        return false;
    }
    // After a successful move the hold passes to the new path, both in held_ and in the file
    // system.
    held_.erase(FoldCase(from));
    files_.SetHeldOpen(to, true);
    held_.insert(FoldCase(to));
    return true;
}

void OpenSslSignatureCheckAndHold::ReleaseFile(const std::wstring& path) {
    // Unknown paths are ignored. The flag is cleared only when the file still exists, so releasing
    // a file that is already gone just forgets it.
    if (held_.erase(FoldCase(path)) != 0 && files_.FileExists(path))
        files_.SetHeldOpen(path, false);
}

// The front entry is copied first because ReleaseFile erases it from the set while the call is
// running.
void OpenSslSignatureCheckAndHold::ReleaseAllFiles() {
    while (!held_.empty()) ReleaseFile(std::wstring(*held_.begin()));
}

bool OpenSslSignatureCheckAndHold::IsHeld(const std::wstring& path) const {
    // Paths are compared in folded case, so two spellings that differ only in case are the same
    // held file.
    return held_.count(FoldCase(path)) != 0;
}

}  // namespace dovani::sim

/*
 * Computes SHA-256 digests, verifies RSA SHA-256 signatures and holds files open so they cannot be
 * written while held. AnySha256 picks CNG or CryptoAPI for hashing. VerifyRsaSha256 imports a DER
 * public key, runs CryptoAPI's check and then recomputes the padding through MatchesPkcs1Sha256.
 * HoldAndHashFile hashes a file through a handle that refuses writers and keeps that handle in
 * held_ under its upper-cased path. MoveHeldFile and ReleaseFile find entries by the same folding,
 * so a file must be held before it can be moved.
 */
#include "platform/win32/Win32SignatureCheckAndHold.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/win32/CngSha256.h"
#include "platform/win32/Win32RsaPadding.h"
#include "platform/win32/WindowsApi.h"
// after windows.h
#include <wincrypt.h>

namespace dovani::win32 {

namespace {

// Zero is the invalid value for each of the three CryptoAPI handle kinds.
struct ProviderTraits {
    using Value = HCRYPTPROV;
    static Value Invalid() noexcept { return 0; }
    static bool Valid(Value v) noexcept { return v != 0; }
    static void Close(Value v) noexcept { ::CryptReleaseContext(v, 0); }
};
struct HashTraits {
    using Value = HCRYPTHASH;
    static Value Invalid() noexcept { return 0; }
    static bool Valid(Value v) noexcept { return v != 0; }
    static void Close(Value v) noexcept { ::CryptDestroyHash(v); }
};
struct KeyTraits {
    using Value = HCRYPTKEY;
    static Value Invalid() noexcept { return 0; }
    static bool Valid(Value v) noexcept { return v != 0; }
    static void Close(Value v) noexcept { ::CryptDestroyKey(v); }
};
using Provider = UniqueResource<ProviderTraits>;
using Hash = UniqueResource<HashTraits>;
using Key = UniqueResource<KeyTraits>;
using DecodedInfo = LocalMemory<CERT_PUBLIC_KEY_INFO*>;

// A verify-only context needs no key container and never shows UI. On failure the provider stays
// invalid, and every later helper checks for that.
Provider OpenProvider() {
    Provider provider;
    ::CryptAcquireContextW(provider.Receive(), nullptr, nullptr, PROV_RSA_AES,
                           CRYPT_VERIFYCONTEXT | CRYPT_SILENT);
    return provider;
}

// Feeds `feed` into a SHA-256 hash object; the object stays usable for a signature check.
Hash NewSha256(const Provider& provider) {
    Hash hash;
    // Leaves the hash empty when there is no provider or creation fails.
    if (provider) ::CryptCreateHash(provider.Get(), CALG_SHA_256, 0, 0, hash.Receive());
    return hash;
}

bool Feed(const Hash& hash, const void* data, std::size_t size) {
    // An empty hash makes feeding fail, so failures earlier in the chain surface here.
    return hash &&
           ::CryptHashData(hash.Get(), static_cast<const BYTE*>(data), static_cast<DWORD>(size), 0);
}

platform::Sha256Digest Value(const Hash& hash) {
    platform::Sha256Digest digest{};
    DWORD size = static_cast<DWORD>(digest.size());
    // Reading HP_HASHVAL finishes the hash object. If there is no hash or the read fails, the
    // digest stays all zeros.
    if (hash) ::CryptGetHashParam(hash.Get(), HP_HASHVAL, digest.data(), &size, 0);
    return digest;
}

Key ImportKey(const Provider& provider, std::string_view der) {
    Key key;
    DecodedInfo info;
    DWORD size = 0;
    // CRYPT_DECODE_ALLOC_FLAG has the decoder allocate the structure; info holds it.
    if (!provider || !::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                                            reinterpret_cast<const BYTE*>(der.data()),
                                            static_cast<DWORD>(der.size()), CRYPT_DECODE_ALLOC_FLAG,
                                            nullptr, info.Receive(), &size)) {
        return key;
    }
    // Accepts only keys whose algorithm identifier is RSA; any other algorithm, like any failure,
    // gives an empty key.
    if (std::string_view(info.Get()->Algorithm.pszObjId) != szOID_RSA_RSA) return key;
    ::CryptImportPublicKeyInfo(provider.Get(), X509_ASN_ENCODING, info.Get(), key.Receive());
    return key;
}

// The modulus (big-endian) and public exponent of an imported key.
std::pair<std::vector<std::uint8_t>, std::uint32_t> ExportModulus(const Key& key) {
    DWORD size = 0;
    // The first call asks only for the size.
    if (!::CryptExportKey(key.Get(), 0, PUBLICKEYBLOB, 0, nullptr, &size)) return {};
    std::vector<BYTE> blob(size);
    if (!::CryptExportKey(key.Get(), 0, PUBLICKEYBLOB, 0, blob.data(), &size)) return {};
    const std::size_t header = sizeof(BLOBHEADER) + sizeof(RSAPUBKEY);
    if (size < header) return {};
    RSAPUBKEY info{};
    // The header is copied out rather than cast in place, which avoids an unaligned read.
    std::copy_n(blob.data() + sizeof(BLOBHEADER), sizeof(info), reinterpret_cast<BYTE*>(&info));
    // The blob holds BLOBHEADER, then RSAPUBKEY, then the modulus least significant byte first.
    // For 2048 bits that is 256 bytes after a 20-byte header.
    const std::size_t length = info.bitlen / 8;
    if (size < header + length) return {};
    // Building the vector from reverse iterators turns the little-endian modulus into big-endian
    // order.
    std::vector<std::uint8_t> modulus(blob.rend() - static_cast<std::ptrdiff_t>(header + length),
                                      blob.rend() - static_cast<std::ptrdiff_t>(header));
    // Every failure path returns an empty modulus and exponent 0, which MatchesPkcs1Sha256
    // rejects.
    return {modulus, info.pubexp};
}

std::wstring Fold(const std::wstring& path) {
    std::wstring folded = path;
    ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

// CNG where the system has it; CryptoAPI's RSA/AES provider on older systems.
class AnySha256 {
  public:
    AnySha256() {
        // The CryptoAPI objects exist only without CNG. The provider is assigned before the hash
        // is built from it, and because provider_ is declared first, hash_ is destroyed before it.
        if (!cng_.Available()) hash_ = NewSha256(provider_ = OpenProvider());
    }
    bool Feed(const void* data, std::size_t size) {
        return cng_.Available() ? cng_.Feed(data, size) : win32::Feed(hash_, data, size);
    }
    std::optional<platform::Sha256Digest> Finish() {
        if (cng_.Available()) return cng_.Finish();
        // Only the CryptoAPI path can lack a hash object; a CNG result is returned as it stands.
        if (!hash_) return std::nullopt;
        return Value(hash_);
    }

  private:
    CngSha256 cng_;
    Provider provider_;
    Hash hash_;
};

std::optional<platform::Sha256Digest> HashThrough(HANDLE file) {
    AnySha256 hash;
    LARGE_INTEGER start{};
    // Rewinds first, so the whole file is hashed wherever the handle's pointer was.
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return std::nullopt;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return std::nullopt;
        // A zero-byte read marks the end of the file, so only then is the digest taken.
        if (read == 0) return hash.Finish();
        if (!hash.Feed(buffer.data(), read)) return std::nullopt;
    }
}

// The volume and the file's number on it: one file, whatever its name.
struct FileIdentity {
    // The volume serial number and the two halves of the 64-bit file index.
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Writing and deleting are refused to everyone else; reading stays open to all.
UniqueHandle OpenHeld(const std::wstring& path) {
    // While this handle is open, other opens that ask for write or delete access fail. The open
    // itself fails if someone already has the file open for writing.
    return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

}  // namespace

platform::Sha256Digest Win32SignatureCheckAndHold::Sha256(std::string_view bytes) {
    AnySha256 hash;
    hash.Feed(bytes.data(), bytes.size());
    // If hashing fails, the caller gets a zero-filled digest.
    return hash.Finish().value_or(platform::Sha256Digest{});
}

bool Win32SignatureCheckAndHold::VerifyRsaSha256(std::string_view publicKey,
                                                 std::string_view message,
                                                 std::string_view signature) {
    const Provider provider = OpenProvider();
    const Key key = ImportKey(provider, publicKey);
    if (!key) return false;
    DWORD bits = 0, size = sizeof(bits);
    // KP_KEYLEN is in bits, so a 2048-bit key needs a 256-byte signature.
    if (!::CryptGetKeyParam(key.Get(), KP_KEYLEN, reinterpret_cast<BYTE*>(&bits), &size, 0))
        return false;
    // A signature is exactly as long as the modulus; CryptoAPI wants it least significant byte
    // first.
    if (signature.size() != bits / 8) return false;
    // Only the copy handed to CryptoAPI is reversed; MatchesPkcs1Sha256 takes the original
    // big-endian bytes.
    std::vector<BYTE> reversed(signature.rbegin(), signature.rend());
    const Hash hash = NewSha256(provider);
    if (!Feed(hash, message.data(), message.size())) return false;
    if (!::CryptVerifySignatureW(hash.Get(), reversed.data(), static_cast<DWORD>(reversed.size()),
                                 key.Get(), nullptr, 0)) {
        return false;
    }
    // The hash is read only after the signature check, which uses the unfinished object.
    const auto digest = Value(hash);
    std::uint8_t digestBytes[32];
    std::copy(digest.begin(), digest.end(), digestBytes);
    const auto [modulus, exponent] = ExportModulus(key);
    // A signature must pass both CryptoAPI's check and the exact padding comparison.
    return MatchesPkcs1Sha256(modulus, exponent, signature, digestBytes);
}

std::optional<platform::Sha256Digest> Win32SignatureCheckAndHold::HoldAndHashFile(
    const std::wstring& path) {
    UniqueHandle handle = OpenHeld(path);
    if (!handle) return std::nullopt;
    // Hashing through the handle that refuses writers makes the digest cover content that cannot
    // change while the file is held.
    const auto digest = HashThrough(handle.Get());
    if (!digest) return std::nullopt;
    // Nothing is stored on failure. A second hold on the same folded path replaces the first,
    // closing its handle.
    held_[Fold(path)] = std::move(handle);
    return digest;
}

// The file keeps a hold that refuses writes through the whole move: a second hold that lets the
// file be renamed comes first, then the first goes, the file moves, and a hold on the new name
// that refuses deletion again is taken and proven to be on the same file before the second goes.
// The identity is taken before the move: some systems no longer know a renamed handle's volume.
bool Win32SignatureCheckAndHold::MoveHeldFile(const std::wstring& from, const std::wstring& to) {
    const auto held = held_.find(Fold(from));
    if (held == held_.end()) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Sharing delete lets MoveFileW rename the file, and since no write sharing is granted,
    // writers stay locked out.
    UniqueHandle moving(::CreateFileW(from.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      0, nullptr));
    const auto identity = moving ? IdentityOf(moving.Get()) : std::nullopt;
    // Checks that the path still names the held file before the first hold is given up.
    if (!identity || identity != IdentityOf(held->second.Get())) return false;
    held_.erase(held);
    if (!::MoveFileW(from.c_str(), to.c_str())) {
        // If the rename fails, the second hold takes the old name's place, so the file stays held.
        held_[Fold(from)] = std::move(moving);
        return false;
    }
    UniqueHandle arrived = OpenHeld(to);
    if (!arrived || IdentityOf(arrived.Get()) != identity) {
        // ERROR_FILE_INVALID means a different file now sits at the new name; otherwise the open's
        // own error is kept. The file at the new name is then deleted, and neither name stays
        // held.
        const DWORD error = arrived ? ERROR_FILE_INVALID : ::GetLastError();
        arrived.Reset();
        moving.Reset();
        ::DeleteFileW(to.c_str());
        ::SetLastError(error);
        return false;
    }
    held_[Fold(to)] = std::move(arrived);
    // moving closes only as the function returns, after arrived is in held_, so some handle
    // refusing writers stays open throughout.
    return true;
}

void Win32SignatureCheckAndHold::ReleaseFile(const std::wstring& path) {
    // Erasing closes the handle; a path that is not held is ignored.
    held_.erase(Fold(path));
}

}  // namespace dovani::win32

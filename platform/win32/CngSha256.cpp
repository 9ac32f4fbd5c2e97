/*
 * Computes SHA-256 through bcrypt entry points that are looked up at run time. The constructor
 * builds a Session, which loads the library from the system folder, resolves every function it
 * needs, opens the SHA-256 provider and creates one hash object in memory it owns. Available
 * reports whether that whole chain succeeded. Feed passes data to the hash in pieces and Finish
 * writes the digest, so callers feed first and finish last. The session's destructor releases the
 * hash, then the provider, then the library.
 */
#include "platform/win32/CngSha256.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/WindowsApi.h"
// after windows.h
#include <bcrypt.h>

namespace dovani::win32 {

namespace {

using OpenAlgorithm = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using CloseAlgorithm = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
using GetProperty = NTSTATUS(WINAPI*)(BCRYPT_HANDLE, LPCWSTR, PUCHAR, ULONG, ULONG*, ULONG);
using CreateHash = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR,
                                     ULONG, ULONG);
using HashData = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using FinishHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using DestroyHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

// GetProcAddress returns null for a name the library lacks; the cast through void* keeps that
// null, and Session checks every pointer before use.
template <typename F>
F Entry(HMODULE library, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

// By full path: a bcrypt.dll beside the program must never be the one loaded.
HMODULE LoadFromSystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // 0 means the call failed, and a length of MAX_PATH or more means the buffer was too small;
    // either way no library is loaded.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\bcrypt.dll";
    return ::LoadLibraryW(path.c_str());
}

}  // namespace

// The destructor body runs before the members are destroyed, so the hash handle is destroyed while
// its object buffer still exists.
struct CngSha256::Session {
    HMODULE library = nullptr;
    CloseAlgorithm closeAlgorithm = nullptr;
    HashData hashData = nullptr;
    FinishHash finishHash = nullptr;
    DestroyHash destroyHash = nullptr;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::vector<UCHAR> object;  // Vista wants the caller to own the hash object's memory

    Session() : library(LoadFromSystemFolder()) {
        if (library == nullptr) return;
        const auto open = Entry<OpenAlgorithm>(library, "BCryptOpenAlgorithmProvider");
        const auto property = Entry<GetProperty>(library, "BCryptGetProperty");
        const auto create = Entry<CreateHash>(library, "BCryptCreateHash");
        closeAlgorithm = Entry<CloseAlgorithm>(library, "BCryptCloseAlgorithmProvider");
        hashData = Entry<HashData>(library, "BCryptHashData");
        finishHash = Entry<FinishHash>(library, "BCryptFinishHash");
        destroyHash = Entry<DestroyHash>(library, "BCryptDestroyHash");
        // A missing entry point or a failed open leaves hash null, so Available is false; the ||
        // chain calls open only once every pointer has been found.
        if (!open || !property || !create || !closeAlgorithm || !hashData || !finishHash ||
            !destroyHash || open(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
            // Cleared so that the destructor never closes a provider that did not open
            // successfully.
            algorithm = nullptr;
            return;
        }
        DWORD size = 0;
        ULONG got = 0;
        // BCRYPT_OBJECT_LENGTH is the number of bytes the caller must supply for the hash object;
        // if it cannot be read, hash stays null.
        if (property(algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&size), sizeof(size),
                     &got, 0) != 0)
            return;
        object.resize(size);
        // A failed creation leaves hash null, which turns Available false and makes the destructor
        // skip destroyHash.
        if (create(algorithm, &hash, object.data(), size, nullptr, 0, 0) != 0) hash = nullptr;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (hash != nullptr) destroyHash(hash);
        if (algorithm != nullptr) closeAlgorithm(algorithm, 0);
        if (library != nullptr) ::FreeLibrary(library);
    }
};

CngSha256::CngSha256() : session_(std::make_unique<Session>()) {}
CngSha256::~CngSha256() = default;

bool CngSha256::Available() const {
    return session_->hash != nullptr;
}

bool CngSha256::Feed(const void* data, std::size_t size) {
    if (!Available()) return false;
    // The const_cast exists only because BCryptHashData's input parameter is a non-const PUCHAR.
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (size > 0) {
        // A single call takes a ULONG length, so the data goes in pieces of at most 2^30 bytes; 3
        // GiB, for example, becomes three 1 GiB calls.
        const auto piece = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
        // The first failing piece returns false at once, leaving the hash with only part of the
        // data.
        if (session_->hashData(session_->hash, bytes, piece, 0) != 0) return false;
        bytes += piece;
        size -= piece;
    }
    return true;
}

std::optional<platform::Sha256Digest> CngSha256::Finish() {
    platform::Sha256Digest digest{};
    // The digest buffer's size is passed as the output length, which has to match the algorithm's
    // hash length for the call to succeed.
    if (!Available() || session_->finishHash(session_->hash, digest.data(),
                                             static_cast<ULONG>(digest.size()), 0) != 0)
        return std::nullopt;
    return digest;
}

}  // namespace dovani::win32

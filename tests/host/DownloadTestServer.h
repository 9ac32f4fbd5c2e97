#pragma once

// A signed package folder on the simulated update server, as the publisher's tool lays it out:
// the files, "FileIndex.sha256" over them and its signature by the test key.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/sim/SimHttp.h"
#include "toolkit/FileIndex.h"

namespace dovani::testing {

class TestKey {
  public:
    // Reads the project's test key pair; without a path, makes a fresh key nobody trusts.
    explicit TestKey(const char* privatePem = nullptr) {
        if (privatePem == nullptr) {
            key_.reset(EVP_RSA_gen(2048));
        } else {
            std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(privatePem, "rb"), &std::fclose);
            if (file) key_.reset(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
        }
        if (!key_) throw std::runtime_error("no test key");
    }

    std::string PublicDer() const {
        unsigned char* der = nullptr;
        const int length = i2d_PUBKEY(key_.get(), &der);
        std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
        OPENSSL_free(der);
        return bytes;
    }

    std::string Sign(const std::string& message) const {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   &EVP_MD_CTX_free);
        std::size_t length = 0;
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get());
        EVP_DigestSign(context.get(), nullptr, &length, nullptr, 0);
        std::string signature(length, '\0');
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        return signature;
    }

  private:
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key_{nullptr, &EVP_PKEY_free};
};

inline std::string Sha256Hex(const std::string& bytes) {
    platform::Sha256Digest digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return toolkit::DigestHex(digest);
}

class SignedFolder {
  public:
    SignedFolder(sim::SimHttp& http, std::wstring url, const TestKey& key)
        : http_(http), url_(std::move(url)), key_(key) {}

    // Publishes a file and signs the folder's index anew.
    sim::SimHttpFile& Publish(const std::wstring& name, const std::string& body,
                              platform::FileTime time) {
        lines_[name] =
            Sha256Hex(body) + " " + std::to_string(body.size()) + " " + Narrow(name) + "\n";
        http_.Put(url_ + name, body, time);
        Sign();
        return http_.At(url_ + name);
    }

    // The index line of a file, as the publisher wrote it; tests forge it.
    void SetIndexLine(const std::wstring& name, std::string line) {
        lines_[name] = std::move(line);
        Sign();
    }
    void RemoveIndexLine(const std::wstring& name) {
        lines_.erase(name);
        Sign();
    }
    void Sign(const TestKey& key) {
        const std::string index = Index();
        http_.Put(url_ + L"FileIndex.sha256", index);
        http_.Put(url_ + L"FileIndex.sha256.sig", key.Sign(index));
    }
    void Sign() { Sign(key_); }
    std::string Index() const {
        std::string index;
        for (const auto& [name, line] : lines_) index += line;
        return index;
    }

  private:
    static std::string Narrow(const std::wstring& text) { return {text.begin(), text.end()}; }

    sim::SimHttp& http_;
    std::wstring url_;
    const TestKey& key_;
    std::map<std::wstring, std::string> lines_;
};

}  // namespace dovani::testing

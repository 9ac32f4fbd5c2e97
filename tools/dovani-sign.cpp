// The publisher's tool for the update server: makes a key pair, and writes and signs the file
// index of a package folder.
//
//   dovani-sign keygen <private.pem> <public.pem>
//   dovani-sign index <folder> <private.pem>   writes <folder>/FileIndex.sha256 and .sig
//   dovani-sign sign <file> <private.pem>      writes <file>.sig
//   dovani-sign der <public.pem>               prints the public key as base64 DER, for the build
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Deleters that let unique_ptr free OpenSSL keys and digest contexts, and close C files.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using File = std::unique_ptr<FILE, FileClose>;

// The index file and its signature; WriteIndex leaves both out of the listing it signs.
const char* const kIndexName = "FileIndex.sha256";
const char* const kSignatureName = "FileIndex.sha256.sig";

// Throws instead of returning null, so callers need no check.
File Open(const fs::path& path, const char* mode) {
    File file(std::fopen(path.c_str(), mode));
    if (!file) throw std::runtime_error("cannot open " + path.string());
    return file;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Truncates any existing file; a failed write throws with the path.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Makes a 2048-bit RSA key and writes both halves as PEM, with the private key unencrypted. The
// 077 umask applies only while the private file is created, so that file gets owner-only
// permissions and the public file gets the usual ones.
void KeyGen(const fs::path& privatePath, const fs::path& publicPath) {
    Key key(EVP_RSA_gen(2048));
    if (!key) throw std::runtime_error("cannot make an RSA key");
    // The private key file is readable by its owner only.
    const auto oldMask = umask(077);
    File privateFile = Open(privatePath, "wb");
    umask(oldMask);
    if (!PEM_write_PrivateKey(privateFile.get(), key.get(), nullptr, nullptr, 0, nullptr,
                              nullptr)) {
        throw std::runtime_error("cannot write the private key");
    }
    File publicFile = Open(publicPath, "wb");
    if (!PEM_write_PUBKEY(publicFile.get(), key.get()))
        throw std::runtime_error("cannot write the public key");
}

// Reads an unencrypted PEM private key and throws when none parses.
Key ReadPrivateKey(const fs::path& path) {
    File file = Open(path, "rb");
    Key key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    if (!key) throw std::runtime_error("not a private key: " + path.string());
    return key;
}

// Signs the SHA-256 of the message with PKCS#1 v1.5 padding. The first EVP_DigestSign call, with a
// null buffer, only reports the largest signature length. The second call writes the signature and
// sets length to the real size, which the resize keeps.
std::string Sign(EVP_PKEY* key, const std::string& message) {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;
    std::size_t length = 0;
    if (!context ||
        EVP_DigestSignInit(context.get(), &keyContext, EVP_sha256(), nullptr, key) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, nullptr, 0) != 1) {
        throw std::runtime_error("cannot sign");
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
        throw std::runtime_error("cannot sign");
    }
    signature.resize(length);
    return signature;
}

// Streams the file: packages run to hundreds of megabytes.
std::string Sha256Hex(const fs::path& path) {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // Reads in 1 MiB blocks. The last, short read sets the stream to fail, but gcount still holds
    // its bytes, so they are hashed before the loop ends.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    // Lowercase hex, two digits per byte, so the 32-byte SHA-256 digest becomes 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// The installer refuses names that are not bare file names; so does the publisher.
bool IsBareFileName(const std::string& name) {
    // Rejects empty names, any "..", control characters, DEL and the separators \, / and :.
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return std::none_of(name.begin(), name.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':';
    });
}

// Lists the folder's regular files and throws on the first unusable name before anything is
// written. The names are sorted so the index does not depend on directory order. Each line reads
// "<sha256 hex> <size> <name>". The signature covers exactly the index bytes written, so any later
// edit to the index breaks it.
void WriteIndex(const fs::path& folder, const fs::path& privatePath) {
    const Key key = ReadPrivateKey(privatePath);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Skipping its own output lets the index be rewritten in place without listing the old
        // index or signature.
        if (!entry.is_regular_file() || name == kIndexName || name == kSignatureName) continue;
        if (!IsBareFileName(name)) throw std::runtime_error("not a usable file name: " + name);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string index;
    for (const auto& name : names) {
        index += Sha256Hex(folder / name) + " " + std::to_string(fs::file_size(folder / name)) +
                 " " + name + "\n";
    }
    WriteAll(folder / kIndexName, index);
    WriteAll(folder / kSignatureName, Sign(key.get(), index));
    std::cout << names.size() << " files in " << (folder / kIndexName).string() << "\n";
}

void PrintDer(const fs::path& publicPath) {
    File file = Open(publicPath, "rb");
    Key key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr));
    if (!key) throw std::runtime_error("not a public key: " + publicPath.string());
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key.get(), &der);
    if (length <= 0) throw std::runtime_error("cannot encode the public key");
    // Makes room for the base64 text plus the NUL that EVP_EncodeBlock writes: 4 characters per
    // started group of 3 bytes. For example, 294 DER bytes give 4 * 98 + 1 = 393.
    std::string base64(4 * ((static_cast<std::size_t>(length) + 2) / 3) + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), der, length);
    // i2d_PUBKEY allocated der because der was passed as null.
    OPENSSL_free(der);
    std::cout << base64.c_str() << "\n";
}

// Exit code 2 marks a usage error.
int Usage() {
    std::cerr << "usage: dovani-sign keygen <private.pem> <public.pem>\n"
                 "       dovani-sign index <folder> <private.pem>\n"
                 "       dovani-sign sign <file> <private.pem>\n"
                 "       dovani-sign der <public.pem>\n";
    return 2;
}

}  // namespace

// Returns 0 on success, 1 when a step throws (with the message on stderr) and 2 for an unknown
// command or wrong argument count.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "keygen") {
            KeyGen(args[1], args[2]);
        } else if (args.size() == 3 && args[0] == "index") {
            WriteIndex(args[1], args[2]);
        } else if (args.size() == 3 && args[0] == "sign") {
            const Key key = ReadPrivateKey(args[2]);
            WriteAll(args[1] + ".sig", Sign(key.get(), ReadAll(args[1])));
        } else if (args.size() == 2 && args[0] == "der") {
            PrintDer(args[1]);
        } else {
            return Usage();
        }
    } catch (const std::exception& error) {
        std::cerr << "dovani-sign: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

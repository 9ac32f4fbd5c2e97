/*
 * Runs the OpenSSL-based simulated verifier over the shared signature case files and checks its
 * SHA-256 hashing of bytes and of files it holds open. The fixture builds the system info, then
 * the file system on it, then the verifier on the files; members initialize in that declaration
 * order, which each constructor needs. HoldAndHashFile hashes a file and keeps it held open, so
 * others cannot delete it, until ReleaseAllFiles.
 */
#include <gtest/gtest.h>

#include "platform/sim/OpenSslSignatureCheckAndHold.h"
#include "platform/sim/SimSystemInfo.h"
#include "tests/host/SignatureCases.h"
#include "toolkit/FileIndex.h"

namespace dovani {
namespace {

using cases::ReadSignatureCases;
using cases::SignatureCase;

class SignatureCheckAndHoldTest : public ::testing::Test {
  protected:
    sim::SimSystemInfo system;
    sim::SimFileSystem files{system};
    sim::OpenSslSignatureCheckAndHold verifier{files};

    // Acceptable cases must be refused: a signature that only a lenient parser takes is no
    // signature from the publisher, and the CryptoAPI check refuses them too.
    void ExpectJudged(const std::vector<SignatureCase>& cases) {
        // ReadSignatureCases returns an empty list when the file cannot be opened, so this guard
        // stops an absent file from passing vacuously.
        ASSERT_FALSE(cases.empty());
        for (const auto& c : cases) {
            const bool accepted = verifier.VerifyRsaSha256(c.key, c.message, c.signature);
            // Only '1' counts as acceptance, so both '0' and '?' cases must be refused; the case
            // name labels any mismatch.
            EXPECT_EQ(accepted, c.expected == '1') << c.name;
        }
    }
};

TEST_F(SignatureCheckAndHoldTest, JudgesWycheproofVectors) {
    const auto cases = ReadSignatureCases("wycheproof-cases.txt");
    // ReadSignatureCases silently skips lines with missing fields, so the fixed count catches a
    // truncated or malformed vector file.
    EXPECT_EQ(cases.size(), 259u);
    ExpectJudged(cases);
}

TEST_F(SignatureCheckAndHoldTest, JudgesOwnSignaturesAndTheirCorruptions) {
    ExpectJudged(ReadSignatureCases("signature-cases.txt"));
}

TEST_F(SignatureCheckAndHoldTest, HashesBytesAndHeldFiles) {
    const std::string abc = "abc";
    // The well-known SHA-256 digest of "abc", used for both the byte and the file hash.
    const std::string expected = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(toolkit::DigestHex(verifier.Sha256(abc)), expected);

    files.AddDrive(L'C', platform::DriveType::Fixed);
    files.AddFile(L"C:\\W\\a.bin", {.contents = abc});
    const auto digest = verifier.HoldAndHashFile(L"C:\\W\\a.bin");
    ASSERT_TRUE(digest);
    EXPECT_EQ(toolkit::DigestHex(*digest), expected);
    // The file hashed above is still held open, so deleting it fails until it is released.
    EXPECT_FALSE(files.DeleteFile(L"C:\\W\\a.bin")) << "a held file cannot be deleted by others";

    EXPECT_TRUE(files.IsHeldOpen(L"C:\\W\\a.bin"));
    verifier.ReleaseAllFiles();
    EXPECT_TRUE(files.DeleteFile(L"C:\\W\\a.bin"));
    // A missing file gives an empty result instead of a digest.
    EXPECT_FALSE(verifier.HoldAndHashFile(L"C:\\W\\missing.bin"));
}

}  // namespace
}  // namespace dovani

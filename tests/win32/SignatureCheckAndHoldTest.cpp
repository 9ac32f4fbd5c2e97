/*
 * Checks the Windows RSA-SHA256 verifier against case files it shares with the host tests, then
 * its file hold: hashing a file keeps it open so that renaming, deleting or opening it for writing
 * fails while plain reading still works. A hold is dropped by ReleaseAllFiles or by ReleaseFile on
 * one path. MoveHeldFile renames a held file and keeps the hold on the new name.
 */
#include <gtest/gtest.h>

#include "platform/win32/Win32SignatureCheckAndHold.h"
#include "platform/win32/WindowsApi.h"
#include "tests/host/SignatureCases.h"
#include "tests/win32/TestSupport.h"
#include "toolkit/FileIndex.h"

namespace dovani::win32 {
namespace {

using dovani::cases::ReadSignatureCases;

// The same cases as the OpenSSL check on the host, with the same expectations: both agree.
void ExpectJudged(const std::string& file) {
    // Each case carries a key, message, signature, name and an expected character; only '1' means
    // the signature must be accepted, and any other character means it must be refused.
    const auto cases = ReadSignatureCases(file);
    ASSERT_FALSE(cases.empty()) << file;
    Win32SignatureCheckAndHold verifier;
    for (const auto& c : cases) {
        EXPECT_EQ(verifier.VerifyRsaSha256(c.key, c.message, c.signature), c.expected == '1')
            << c.name;
    }
}

TEST(Win32SignatureCheckAndHold, JudgesWycheproofVectors) {
    // The count guards against a short or misread case file passing with fewer cases.
    EXPECT_EQ(ReadSignatureCases("wycheproof-cases.txt").size(), 259u);
    ExpectJudged("wycheproof-cases.txt");
}

TEST(Win32SignatureCheckAndHold, JudgesOwnSignaturesAndTheirCorruptions) {
    ExpectJudged("signature-cases.txt");
}

class Win32HeldFileTest : public test::TempFolderTest {};

TEST_F(Win32HeldFileTest, HoldsAHashedFileAgainstWritesAndDeletionUntilReleased) {
    Win32SignatureCheckAndHold verifier;
    // The hash of the same three bytes held in memory is the reference for the file digest checked
    // below.
    EXPECT_EQ(toolkit::DigestHex(verifier.Sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::wstring target = PathOf(L"a.exe");
    test::WriteTextFile(target, "abc");

    const auto digest = verifier.HoldAndHashFile(target);
    ASSERT_TRUE(digest);
    EXPECT_EQ(*digest, verifier.Sha256("abc"));
    // The hold refuses a rename from a fresh handle in this same process, just as it would refuse
    // another process.
    EXPECT_FALSE(::MoveFileExW(target.c_str(), PathOf(L"b.exe").c_str(), 0));

    EXPECT_FALSE(::DeleteFileW(target.c_str()));
    UniqueHandle writer(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
    EXPECT_FALSE(writer);
    // Under Windows sharing rules an open that shares only reading succeeds only when no other
    // open handle has write access, so the hold itself opens the file without write access.
    UniqueHandle reader(::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(reader) << "the steps still read, copy and unpack it";
    // Closed before the release, so the delete below depends only on the hold being gone.
    reader.Reset();

    verifier.ReleaseAllFiles();
    EXPECT_TRUE(::DeleteFileW(target.c_str()));
    // A file that cannot be opened gives an empty optional instead of a digest.
    EXPECT_FALSE(verifier.HoldAndHashFile(PathOf(L"missing.exe")));
}

// What the hold refuses to others, checked on a path.
void ExpectHeld(const std::wstring& path) {
    EXPECT_FALSE(::DeleteFileW(path.c_str())) << "deleting";
    UniqueHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer) << "writing";
    UniqueHandle reader(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(reader) << "reading";
}

TEST_F(Win32HeldFileTest, AHeldFileMovesUnderItsHold) {
    Win32SignatureCheckAndHold verifier;
    const std::wstring part = PathOf(L"a.exe.download"), target = PathOf(L"a.exe");
    test::WriteTextFile(part, "abc");
    ASSERT_TRUE(verifier.HoldAndHashFile(part));

    // On failure the system error code is printed.
    ASSERT_TRUE(verifier.MoveHeldFile(part, target)) << ::GetLastError();
    EXPECT_EQ(::GetFileAttributesW(part.c_str()), INVALID_FILE_ATTRIBUTES);
    ExpectHeld(target);

    // Only a held file moves this way, and the hold goes with the file's new name.
    test::WriteTextFile(PathOf(L"free.exe"), "x");
    // A file that was never held is not moved.
    EXPECT_FALSE(verifier.MoveHeldFile(PathOf(L"free.exe"), PathOf(L"other.exe")));
    // After the move the old name no longer counts as held.
    EXPECT_FALSE(verifier.MoveHeldFile(part, PathOf(L"other.exe")));
    // Released by its new name, after which the delete succeeds.
    verifier.ReleaseFile(target);
    EXPECT_TRUE(::DeleteFileW(target.c_str()));
}

}  // namespace
}  // namespace dovani::win32

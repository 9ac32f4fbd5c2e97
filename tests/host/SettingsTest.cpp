// The settings' built-in values, the PEM keys embedded at build time and the address override.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Settings.h"
#include "tests/host/DownloadTestServer.h"

namespace dovani {
namespace {

std::string ReadText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Settings, APemPublicKeyDecodesToTheKeysDer) {
    const testing::TestKey key("test-private.pem");
    EXPECT_EQ(core::DecodePemPublicKey(ReadText("test-public.pem")), key.PublicDer());
    EXPECT_EQ(core::DecodePemPublicKey(ReadText("test-public.pem") + "trailing text"),
              key.PublicDer());

    const char* const broken[] = {
        "",
        "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA",
        "-----BEGIN PUBLIC KEY-----\nMIIB*jAN\n-----END PUBLIC KEY-----\n",
        "-----BEGIN PUBLIC KEY-----\nMIIBIjA=N\n-----END PUBLIC KEY-----\n",
        "-----BEGIN PUBLIC KEY-----\nMIIBIjANB\n-----END PUBLIC KEY-----\n",
        "-----BEGIN PUBLIC KEY-----\n\n-----END PUBLIC KEY-----\n",
        "-----BEGIN PUBLIC KEY-----\nMIIBIjAN\n",
        "-----BEGIN PRIVATE KEY-----\nMIIBIjAN\n-----END PRIVATE KEY-----\n",
    };
    for (const char* pem : broken) {
        SCOPED_TRACE(pem);
        EXPECT_FALSE(core::DecodePemPublicKey(pem));
    }
}

TEST(Settings, TheBuiltInValuesAreTheBuildsChoice) {
    const auto settings = core::DefaultSettings();
    const std::string address = DOVANI_TEST_SERVER_ADDRESS;
    EXPECT_EQ(settings.UpdateServerAddress, std::wstring(address.begin(), address.end()));
    ASSERT_EQ(settings.UpdatePublicKeys.size(), 1u) << "the host build trusts the release key only";
    EXPECT_EQ(settings.UpdatePublicKeys[0],
              core::DecodePemPublicKey(ReadText("release-public.pem")));
    EXPECT_EQ(settings.Server().publicKeys, settings.UpdatePublicKeys);
}

TEST(Settings, TheOverrideChangesOnlyAPlainServerAddress) {
    const auto defaults = core::DefaultSettings();
    const struct {
        const wchar_t* override;
        const wchar_t* address;  // nullptr: the built-in one stays
    } cases[] = {
        {L"http://127.0.0.1:8765", L"http://127.0.0.1:8765"},
        {L"http://127.0.0.1:8765/", L"http://127.0.0.1:8765"},
        {L"http://update.test", L"http://update.test"},
        {L"http://update.test:65535", L"http://update.test:65535"},
        {L"", nullptr},
        {L"127.0.0.1:8765", nullptr},
        {L"ftp://update.test", nullptr},
        {L"http://", nullptr},
        {L"http://update.test/FTP", nullptr},
        {L"http://update.test?x=1", nullptr},
        {L"http://user@update.test", nullptr},
        {L"http://update.test:0", nullptr},
        {L"http://update.test:65536", nullptr},
        {L"http://update.test:80x", nullptr},
        {L"http://update.test:", nullptr},
        {L"http://-update.test", nullptr},
        {L"http://up date.test", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.override)));
        const auto settings = core::LoadSettings(std::wstring(c.override));
        EXPECT_EQ(settings.UpdateServerAddress,
                  c.address ? c.address : defaults.UpdateServerAddress);
        EXPECT_EQ(settings.UpdatePublicKeys, defaults.UpdatePublicKeys) << "keys never change";
    }
    EXPECT_EQ(core::LoadSettings(std::nullopt).UpdateServerAddress, defaults.UpdateServerAddress);
}

TEST(Settings, TheDatabaseCredentialsAreBuiltInAndNeverOverridden) {
    const auto defaults = core::DefaultSettings();
    const auto credentials = defaults.Credentials();
    EXPECT_FALSE(credentials.DatabaseLoginName.empty());
    EXPECT_FALSE(credentials.DatabaseLoginPassword.empty());
    EXPECT_FALSE(credentials.SAPassword.empty());
#ifdef DOVANI_TEST_DOCUMENTED_CREDENTIALS
    // Compared, never printed: they are secrets even in a test's output.
    EXPECT_TRUE(credentials.DatabaseLoginName == L"rxblin");
    EXPECT_TRUE(credentials.DatabaseLoginPassword == L"wexdrom");
    EXPECT_TRUE(credentials.SAPassword == L"wexdrom");
#endif
    const auto loaded = core::LoadSettings(std::wstring(L"http://127.0.0.1:8765")).Credentials();
    EXPECT_TRUE(loaded.DatabaseLoginName == credentials.DatabaseLoginName &&
                loaded.DatabaseLoginPassword == credentials.DatabaseLoginPassword &&
                loaded.SAPassword == credentials.SAPassword)
        << "the address override leaves the credentials alone";
}

}  // namespace
}  // namespace dovani

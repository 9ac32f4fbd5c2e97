// Registry round trips below HKCU\Software\DovaniTest, removed before and after each test.
#include <algorithm>

#include "platform/win32/Handles.h"
#include "platform/win32/Win32Registry.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

using platform::RootKey;
using platform::ValueType;

// Every test works below this key, and SetUp and TearDown delete it, so a failed run leaves
// nothing for the next test.
constexpr RootKey kUser = RootKey::CurrentUser;
const std::wstring kKey = L"Software\\DovaniTest";

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { registry.DeleteKey(kUser, kKey); }
    void TearDown() override { registry.DeleteKey(kUser, kKey); }

    // Enumeration order is not fixed, so lists are compared after sorting.
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    Win32Registry registry;
};

TEST_F(RegistryTest, TypedValuesRoundTrip) {
    // Holds a zero and high bytes, so a read that stopped at the first zero would fail.
    const std::string binary("\x00\x01\xfe\xff", 4);
    ASSERT_TRUE(registry.WriteString(kUser, kKey, L"path", L"D:\\DovaniPOS\\도바니\\"));
    // The true flag stores the value as REG_EXPAND_SZ.
    ASSERT_TRUE(registry.WriteString(kUser, kKey, L"expand", L"%SystemRoot%\\system32", true));
    // 0xFFFFFFFE checks that the top of the unsigned 32-bit range survives.
    ASSERT_TRUE(registry.WriteDword(kUser, kKey, L"count", 0xFFFFFFFEu));
    ASSERT_TRUE(registry.WriteBinary(kUser, kKey, L"blob", binary));
    // An empty name addresses the key's default value.
    ASSERT_TRUE(registry.WriteString(kUser, kKey, L"", L"default"));

    EXPECT_EQ(registry.ReadString(kUser, kKey, L"path"), L"D:\\DovaniPOS\\도바니\\");
    EXPECT_EQ(registry.ReadString(kUser, kKey, L"expand"),
              L"%SystemRoot%\\system32");  // not expanded
    EXPECT_EQ(registry.ReadDword(kUser, kKey, L"count"), 0xFFFFFFFEu);
    EXPECT_EQ(registry.ReadBinary(kUser, kKey, L"blob"), binary);
    EXPECT_EQ(registry.ReadString(kUser, kKey, L""), L"default");

    EXPECT_EQ(registry.GetValueType(kUser, kKey, L"path"), ValueType::String);
    EXPECT_EQ(registry.GetValueType(kUser, kKey, L"expand"), ValueType::ExpandString);
    EXPECT_EQ(registry.GetValueType(kUser, kKey, L"count"), ValueType::Dword);
    EXPECT_EQ(registry.GetValueType(kUser, kKey, L"blob"), ValueType::Binary);
    EXPECT_EQ(registry.GetValueType(kUser, kKey, L"missing"), ValueType::None);
}

TEST_F(RegistryTest, AnEmptyStringIsAValue) {
    ASSERT_TRUE(registry.WriteString(kUser, kKey, L"guest", L""));
    EXPECT_TRUE(registry.ValueExists(kUser, kKey, L"guest"));
    EXPECT_EQ(registry.ReadString(kUser, kKey, L"guest"), L"");
}

TEST_F(RegistryTest, ReadsOfAnotherTypeOrAMissingValueAreEmpty) {
    ASSERT_TRUE(registry.WriteString(kUser, kKey, L"text", L"12"));
    ASSERT_TRUE(registry.WriteDword(kUser, kKey, L"number", 12));
    // A value of another type reads as empty: "12" and 12 are never converted into each other.
    EXPECT_FALSE(registry.ReadDword(kUser, kKey, L"text"));
    EXPECT_FALSE(registry.ReadString(kUser, kKey, L"number"));
    EXPECT_FALSE(registry.ReadBinary(kUser, kKey, L"number"));

    EXPECT_FALSE(registry.ReadString(kUser, kKey, L"missing"));
    // The failure reason is left in the thread's last error.
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(registry.ValueExists(kUser, kKey, L"missing"));
    // A missing key gives the same ERROR_FILE_NOT_FOUND as a missing value.
    EXPECT_FALSE(registry.ReadDword(kUser, kKey + L"\\Missing", L"number"));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, MultiStringValuesReadAsTheirLines) {
    // The SoftXpand host keeps its command as a multi-string; the port only ever reads one.
    const struct {
        // Lengths include every zero: the first case has 23 characters for the path, one zero, 6
        // for "-start" and two final zeros, making 32.
        std::wstring data;  // as stored, with its zeros
        std::vector<std::wstring> lines;
    } cases[] = {
        {std::wstring(L"C:\\SoftXpand\\Warden.exe\0-start\0\0", 32),
         {L"C:\\SoftXpand\\Warden.exe", L"-start"}},
        {std::wstring(L"one\0two", 7), {L"one", L"two"}},  // no final zeros
        {std::wstring(L"\0", 1), {}},
    };
    for (const auto& c : cases) {
        // The value is then written with RegSetValueExW so the test controls the raw data,
        // including a value without final zeros.
        ASSERT_TRUE(registry.CreateKey(kUser, kKey));
        RegKey key;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0,
                                  KEY_SET_VALUE | KEY_WOW64_32KEY, key.Receive()),
                  ERROR_SUCCESS);
        // The size is in bytes: characters times sizeof(wchar_t), stored zeros included.
        ASSERT_EQ(::RegSetValueExW(key.Get(), L"cmd", 0, REG_MULTI_SZ,
                                   reinterpret_cast<const BYTE*>(c.data.data()),
                                   static_cast<DWORD>(c.data.size() * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        // On failure the message shows how many lines were expected.
        EXPECT_EQ(registry.ReadMultiString(kUser, kKey, L"cmd"), c.lines) << c.lines.size();
    }
    // A missing value is nullopt, unlike the lone-zero case, which reads as an empty list.
    EXPECT_EQ(registry.ReadMultiString(kUser, kKey, L"missing"), std::nullopt);
}

TEST_F(RegistryTest, WritesCreateMissingKeys) {
    EXPECT_FALSE(registry.KeyExists(kUser, kKey));
    // The write creates the missing keys A and B on the way.
    ASSERT_TRUE(registry.WriteDword(kUser, kKey + L"\\A\\B", L"n", 1));
    EXPECT_TRUE(registry.KeyExists(kUser, kKey + L"\\A\\B"));
    ASSERT_TRUE(registry.CreateKey(kUser, kKey + L"\\C"));
    EXPECT_TRUE(registry.KeyExists(kUser, kKey + L"\\C"));
    // Creating a key that already exists still succeeds.
    EXPECT_TRUE(registry.CreateKey(kUser, kKey + L"\\C"));  // already there
}

TEST_F(RegistryTest, ValueAndSubkeyNamesAreListed) {
    ASSERT_TRUE(registry.WriteString(kUser, kKey, L"path", L"x"));
    ASSERT_TRUE(registry.WriteDword(kUser, kKey, L"SetupOption", 3));
    ASSERT_TRUE(registry.CreateKey(kUser, kKey + L"\\First"));
    ASSERT_TRUE(registry.CreateKey(kUser, kKey + L"\\두번째"));

    EXPECT_EQ(Sorted(registry.ValueNames(kUser, kKey)), Sorted({L"SetupOption", L"path"}));
    EXPECT_EQ(Sorted(registry.SubKeyNames(kUser, kKey)), Sorted({L"First", L"두번째"}));
    EXPECT_TRUE(registry.ValueNames(kUser, kKey + L"\\First").empty());
    EXPECT_TRUE(registry.SubKeyNames(kUser, kKey + L"\\Missing").empty());
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
    ASSERT_TRUE(registry.WriteString(kUser, kKey, L"keep", L"x"));
    ASSERT_TRUE(registry.WriteString(kUser, kKey, L"drop", L"y"));
    EXPECT_TRUE(registry.DeleteValue(kUser, kKey, L"drop"));
    EXPECT_FALSE(registry.ValueExists(kUser, kKey, L"drop"));
    EXPECT_TRUE(registry.ValueExists(kUser, kKey, L"keep"));
    // A second delete of the same value fails and leaves ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(registry.DeleteValue(kUser, kKey, L"drop"));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeleteKeyTakesItsWholeTree) {
    ASSERT_TRUE(registry.WriteString(kUser, kKey + L"\\Keep", L"v", L"x"));
    ASSERT_TRUE(registry.WriteString(kUser, kKey + L"\\Drop", L"v", L"x"));
    ASSERT_TRUE(registry.WriteDword(kUser, kKey + L"\\Drop\\A\\B\\C", L"n", 1));
    ASSERT_TRUE(registry.CreateKey(kUser, kKey + L"\\Drop\\A\\D"));
    ASSERT_TRUE(registry.CreateKey(kUser, kKey + L"\\Drop\\E"));

    // Removes subkeys at every depth under Drop and leaves its sibling Keep.
    EXPECT_TRUE(registry.DeleteKey(kUser, kKey + L"\\Drop"));
    EXPECT_FALSE(registry.KeyExists(kUser, kKey + L"\\Drop"));
    EXPECT_EQ(registry.SubKeyNames(kUser, kKey), std::vector<std::wstring>{L"Keep"});

    EXPECT_FALSE(registry.DeleteKey(kUser, kKey + L"\\Drop"));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
}

#ifdef _WIN64
// The 64-bit test build must write where the 32-bit installer writes: the 32-bit view of
// HKLM\SOFTWARE, which a 64-bit program sees below Wow6432Node.
TEST_F(RegistryTest, MachineKeysGoToTheThirtyTwoBitView) {
    const std::wstring key = L"SOFTWARE\\DovaniTest";
    ASSERT_TRUE(registry.WriteString(RootKey::LocalMachine, key, L"path", L"x"));
    RegKey native;
    // KEY_WOW64_64KEY looks at the native 64-bit view, where the key must not appear.
    const bool inNativeView =
        ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                        native.Receive()) == ERROR_SUCCESS;
    RegKey redirected;
    const bool inWow64Node =
        ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\DovaniTest", 0,
                        KEY_READ | KEY_WOW64_64KEY, redirected.Receive()) == ERROR_SUCCESS;
    // Both handles are closed before DeleteKey, so none stays open on the key being removed.
    native.Reset();
    redirected.Reset();
    // The adapter's delete and existence check reach the same 32-bit view that it wrote to.
    EXPECT_TRUE(registry.DeleteKey(RootKey::LocalMachine, key));
    EXPECT_FALSE(registry.KeyExists(RootKey::LocalMachine, key));
    EXPECT_FALSE(inNativeView);
    EXPECT_TRUE(inWow64Node);
}
#endif

}  // namespace
}  // namespace dovani::win32::test

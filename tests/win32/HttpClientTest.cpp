#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/win32/Win32HttpClient.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32 {
namespace {

using platform::HttpGetResult;
using platform::HttpResponse;

// The local update server that ctest starts before this program (update-server.py) serves
// http-root/ and writes its port into update-server.port; faults go into the address's query.
std::wstring Server() {
    std::ifstream in("update-server.port");
    std::string port;
    in >> port;
    return L"http://127.0.0.1:" + std::wstring(port.begin(), port.end());
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Win32HttpClientTest : public test::TempFolderTest {
  protected:
    void SetUp() override {
        test::TempFolderTest::SetUp();
        ASSERT_NE(Server(), L"http://127.0.0.1:") << "no local update server";
        http.SetConnectTimeout(1000);
        http.SetReadTimeout(1000);
    }
    HttpGetResult Get(const std::wstring& address, std::uint64_t limit = 1 << 30) {
        return http.Get(
            Server() + address, PathOf(L"body"), limit, [&](std::uint64_t n) { progress = n; },
            response);
    }

    Win32HttpClient http;
    HttpResponse response;
    std::uint64_t progress = 0;
};

TEST_F(Win32HttpClientTest, HeadReportsLengthTimeAndStatus) {
    ASSERT_TRUE(http.Head(Server() + L"/files/small.txt", response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentLength, 11u);
    // The fixture dates the file 2011-09-01 10:00:01 UTC: an odd second survives as it is.
    EXPECT_EQ(response.lastModified, 129593448010000000ULL);

    EXPECT_FALSE(http.Head(Server() + L"/files/none.txt", response));
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(http.Head(Server() + L"/files/small.txt?fault=500", response));
    EXPECT_EQ(response.status, 500);
}

TEST_F(Win32HttpClientTest, GetStreamsALargeBodyIntoTheFile) {
    ASSERT_EQ(Get(L"/files/large.bin"), HttpGetResult::Done);
    EXPECT_EQ(ReadAll(PathOf(L"body")), ReadAll(L"http-root\\files\\large.bin"));
    EXPECT_EQ(progress, 3u * 1024 * 1024);
}

TEST_F(Win32HttpClientTest, GetRefusesWhatIsNotTheWholeBodyAsAnnounced) {
    EXPECT_EQ(Get(L"/files/large.bin?fault=cut&bytes=1000"), HttpGetResult::Failed);
    EXPECT_EQ(Get(L"/files/none.txt"), HttpGetResult::Failed);
    EXPECT_EQ(Get(L"/files/small.txt?fault=refuse"), HttpGetResult::Failed);
    EXPECT_EQ(Get(L"/files/small.txt", 10), HttpGetResult::LongerThanLimit);
    EXPECT_EQ(ReadAll(PathOf(L"body")).size(), 11u) << "one byte past the limit, no more";
    EXPECT_EQ(Get(L"/files/small.txt?fault=long&bytes=5", 11), HttpGetResult::LongerThanLimit);
}

bool RunningOnWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(Win32HttpClientTest, AnAnswerSlowerThanTheReadTimeOutFails) {
    if (RunningOnWine())
        GTEST_SKIP() << "Wine's WinINet waits for the headers past the receive time-out";
    EXPECT_FALSE(http.Head(Server() + L"/files/small.txt?fault=delay&seconds=4", response));
    http.SetReadTimeout(10000);
    EXPECT_EQ(Get(L"/files/small.txt?fault=slow&rate=20"), HttpGetResult::Done);
    EXPECT_EQ(ReadAll(PathOf(L"body")), "hello world");
}

TEST_F(Win32HttpClientTest, NoServerFailsFast) {
    http.SetReadTimeout(1000);
    EXPECT_FALSE(http.Head(L"http://127.0.0.1:9/x", response));
    EXPECT_EQ(response.status, 0);
}

}  // namespace
}  // namespace dovani::win32

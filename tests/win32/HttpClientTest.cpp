/*
 * Exercises Win32HttpClient against a local update server that ctest starts, and checks two
 * helpers, the request-path encoder and the HTTP date parser, on their own. HEAD fills an
 * HttpResponse with status, length and a parsed Last-Modified time. GET streams the body into a
 * file in the test's temporary folder and reports a byte count to a callback, which can also
 * cancel the transfer. Each test picks a server fault through the address's query string, so one
 * server covers every failure. The fixture builds the client on a CountingPump, which lets tests
 * see that the caller's messages keep being handled while a transfer waits.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/win32/HttpDate.h"
#include "platform/win32/RequestPath.h"
#include "platform/win32/Win32HttpClient.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32 {
namespace {

using platform::HttpGetResult;
using platform::HttpResponse;

// The local update server that ctest starts before this program (update-server.py) serves
// http-root/ and writes its port into update-server.port; faults go into the address's query.
std::wstring Server() {
    // A missing or empty port file leaves port empty, so the result is the bare prefix, which
    // SetUp rejects.
    std::ifstream in("update-server.port");
    std::string port;
    in >> port;
    // Widening char by char is enough because the port is ASCII digits.
    return L"http://127.0.0.1:" + std::wstring(port.begin(), port.end());
}

// Binary mode keeps the bytes exact for comparison; a missing file reads as an empty string.
std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The window's thread as the client sees it: the real pump, counted.
class CountingPump final : public platform::MessagePump {
  public:
    // Counts each call before passing it on, so a test can tell that the client handed control
    // back while it waited.
    void ProcessMessages() override {
        ++count;
        real.ProcessMessages();
    }
    void Sleep(unsigned milliseconds) override { real.Sleep(milliseconds); }
    int count = 0;

  private:
    Win32MessagePump real;
};

// Each test gets a fresh temporary folder, and the body file is written there as PathOf(L"body").
class Win32HttpClientTest : public test::TempFolderTest {
  protected:
    void SetUp() override {
        test::TempFolderTest::SetUp();
        // Compares against the prefix that Server() returns when it has no port, so a missing
        // server fails here rather than in every test.
        ASSERT_NE(Server(), L"http://127.0.0.1:") << "no local update server";
        // Short timeouts keep failure cases quick; tests that need longer waits raise them.
        http.SetConnectTimeout(1000);
        http.SetReadTimeout(1000);
    }
    // The default limit of 1 << 30 bytes is far above any fixture file, so only tests that pass a
    // limit can see LongerThanLimit. The handler keeps the last count it was given and never
    // cancels.
    HttpGetResult Get(const std::wstring& address, std::uint64_t limit = 1 << 30) {
        return http.Get(
            Server() + address, PathOf(L"body"), limit,
            [&](std::uint64_t n) {
                progress = n;
                return true;
            },
            response);
    }

    CountingPump pump;
    Win32HttpClient http{pump};
    HttpResponse response;
    std::uint64_t progress = 0;
};

TEST_F(Win32HttpClientTest, HeadReportsLengthTimeAndStatus) {
    ASSERT_TRUE(http.Head(Server() + L"/files/small.txt", response));
    EXPECT_EQ(response.status, 200);
    // small.txt holds "hello world", which is 11 bytes.
    EXPECT_EQ(response.contentLength, 11u);
    // The fixture dates the file 2011-09-01 10:00:01 UTC: an odd second survives as it is.
    EXPECT_EQ(response.lastModified, 129593448010000000ULL);

    // A failed HEAD still fills response.status, so a 404 can be told apart from a 500.
    EXPECT_FALSE(http.Head(Server() + L"/files/none.txt", response));
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(http.Head(Server() + L"/files/small.txt?fault=500", response));
    EXPECT_EQ(response.status, 500);
}

TEST_F(Win32HttpClientTest, GetStreamsALargeBodyIntoTheFile) {
    ASSERT_EQ(Get(L"/files/large.bin"), HttpGetResult::Done);
    EXPECT_EQ(ReadAll(PathOf(L"body")), ReadAll(L"http-root\\files\\large.bin"));
    // 3 * 1024 * 1024 bytes: the last progress report equals the size of the whole file.
    EXPECT_EQ(progress, 3u * 1024 * 1024);
}

TEST_F(Win32HttpClientTest, GetRefusesWhatIsNotTheWholeBodyAsAnnounced) {
    // A body cut after 1000 bytes, a missing file and a refused connection each end as Failed.
    EXPECT_EQ(Get(L"/files/large.bin?fault=cut&bytes=1000"), HttpGetResult::Failed);
    EXPECT_EQ(Get(L"/files/none.txt"), HttpGetResult::Failed);
    EXPECT_EQ(Get(L"/files/small.txt?fault=refuse"), HttpGetResult::Failed);
}

// An announced length past the limit ends the transfer before any of the body is read.
TEST_F(Win32HttpClientTest, GetReadsNothingOfABodyAnnouncedLongerThanTheLimit) {
    // The limit of 10 is below the announced 11, so the transfer stops at the header: no body file
    // is created and progress stays 0.
    EXPECT_EQ(Get(L"/files/small.txt", 10), HttpGetResult::LongerThanLimit);
    EXPECT_FALSE(Exists(PathOf(L"body")));
    EXPECT_EQ(progress, 0u);
    // The server announces 50000000 bytes against a limit of 3 MiB.
    EXPECT_EQ(Get(L"/files/large.bin?fault=long&bytes=50000000", 3u * 1024 * 1024),
              HttpGetResult::LongerThanLimit);
    EXPECT_EQ(progress, 0u);
    EXPECT_FALSE(Exists(PathOf(L"body")));
}

TEST_F(Win32HttpClientTest, GetReadsNoFurtherThanTheAnnouncedLength) {
    // The limit equals the announced 11 bytes, so the result is Done, and the 5000 junk bytes the
    // server adds after them never reach the file.
    ASSERT_EQ(Get(L"/files/small.txt?fault=junk&bytes=5000", 11), HttpGetResult::Done);
    EXPECT_EQ(ReadAll(PathOf(L"body")), "hello world");
}

TEST_F(Win32HttpClientTest, AnAnswerSlowerThanTheReadTimeOutFails) {
    // A 4-second delay is longer than the 1000 ms read timeout set in SetUp, so HEAD fails.
    EXPECT_FALSE(http.Head(Server() + L"/files/small.txt?fault=delay&seconds=4", response));
    http.SetReadTimeout(10000);
    // With 10 seconds allowed, a slow but steady answer completes.
    EXPECT_EQ(Get(L"/files/small.txt?fault=slow&rate=20"), HttpGetResult::Done);
    EXPECT_EQ(ReadAll(PathOf(L"body")), "hello world");
}

TEST_F(Win32HttpClientTest, NoServerFailsFast) {
    http.SetReadTimeout(1000);
    // Port 9 has no listener here, so the connect fails and status stays 0 because no answer
    // arrived.
    EXPECT_FALSE(http.Head(L"http://127.0.0.1:9/x", response));
    EXPECT_EQ(response.status, 0);
}

// The server stops after 100000 bytes for ten minutes. Meanwhile the caller's messages are
// handled and its progress handler keeps being asked; its "stop" ends the transfer at once and
// leaves the part file free to delete.
TEST_F(Win32HttpClientTest, AStalledTransferKeepsTheCallerAnsweringAndStopsWhenAsked) {
    // A private message posted to this thread: if it is still queued during the stall, the client
    // did not pump messages.
    constexpr UINT kPing = WM_APP + 7;
    // A 20-minute read timeout keeps the ten-minute stall from ending the transfer before the
    // handler cancels it.
    http.SetReadTimeout(1200000);
    bool pinged = false, answeredDuringStall = false;
    const auto result = http.Get(
        Server() + L"/files/large.bin?fault=stall&bytes=100000&seconds=600", PathOf(L"body"),
        1 << 30,
        [&](std::uint64_t bytes) {
            // Reads fill their buffer, so the first bytes show only once a read is done.
            if (bytes == 0) return true;
            MSG message{};
            if (!pinged) {
                // On the first report with bytes, post the ping and keep going.
                pinged = ::PostThreadMessageW(::GetCurrentThreadId(), kPing, 0, 0) != FALSE;
                return true;
            }
            // On later reports, which come during the stall, a ping that is gone means the pump
            // handled it, so the handler returns false and cancels. While the ping is still
            // queued, the transfer goes on.
            answeredDuringStall = !::PeekMessageW(&message, nullptr, kPing, kPing, PM_NOREMOVE);
            return !answeredDuringStall;
        },
        response);
    // Read right after Get so later calls cannot overwrite it; it is used only in the failure
    // message.
    const DWORD error = ::GetLastError();
    EXPECT_EQ(result, HttpGetResult::Cancelled)
        << "status " << response.status << ", error " << error;
    EXPECT_TRUE(pinged);
    EXPECT_TRUE(answeredDuringStall) << "the caller's messages waited for the network";
    // DeleteFileW fails while the part file is still open, so this checks that cancelling released
    // it.
    EXPECT_TRUE(::DeleteFileW(PathOf(L"body").c_str())) << ::GetLastError();
}

TEST_F(Win32HttpClientTest, ANameOutsideAsciiGoesOutAsUtf8) {
    // "한글 이름.txt", kept on the server's disk under its UTF-8 name.
    ASSERT_EQ(Get(L"/files/\uD55C\uAE00 \uC774\uB984.txt"), HttpGetResult::Done);
    EXPECT_EQ(ReadAll(PathOf(L"body")), "annyeong");
}

// Reserved and already-escaped characters pass through unchanged. Anything else is percent-encoded
// as UTF-8 bytes, and a lone surrogate is sent as the encoded replacement character.
TEST(RequestPathTest, EncodesWhatARequestLineCannotCarryAndNothingElse) {
    const struct {
        std::wstring path, sent;
    } cases[] = {
        {L"/FTP/Update/Shop/Setup/DovoRAR.exe", L"/FTP/Update/Shop/Setup/DovoRAR.exe"},
        {L"/a/b.txt?fault=slow&rate=20", L"/a/b.txt?fault=slow&rate=20"},
        {L"/a/already%20encoded~-_.!$'()*+,;=:@", L"/a/already%20encoded~-_.!$'()*+,;=:@"},
        {L"/a/\uD55C\uAE00.exe", L"/a/%ED%95%9C%EA%B8%80.exe"},
        {L"/a/b c\"<>\\^`{|}", L"/a/b%20c%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {L"/a/\u00E9\t\x7F", L"/a/%C3%A9%09%7F"},
        {L"/a/\U0001F600", L"/a/%F0%9F%98%80"},
        {std::wstring(L"/a/") + wchar_t(0xD800) + L"x", L"/a/%EF%BF%BDx"},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeRequestPath(c.path), c.sent) << c.path;
}

// Builds each expected value with the system's own conversion. A date that conversion rejects
// gives nullopt, which is also how the table marks text the parser must refuse. The result joins
// the two FILETIME halves into one 64-bit count.
std::optional<std::uint64_t> FileTimeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute,
                                        WORD second) {
    // Day of week is left 0; SystemTimeToFileTime ignores it.
    SYSTEMTIME time{year, month, 0, day, hour, minute, second, 0};
    FILETIME file{};
    if (!::SystemTimeToFileTime(&time, &file)) return std::nullopt;
    return (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

// Covers the three date forms, the FILETIME bounds (1601-01-01 gives 0 and any moment in 1600 is
// refused), leap days, and malformed text: no zone or a wrong zone, a bad day, month or hour, a
// five-digit year, a one-digit hour, trailing words and ISO form.
TEST(HttpDateTest, ReadsTheThreeFormsAndAnyMomentAFileTimeHolds) {
    const auto nov6 = FileTimeOf(1994, 11, 6, 8, 49, 37);
    const struct {
        const char* text;
        std::optional<std::uint64_t> time;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", nov6},
        {"Sunday, 06-Nov-94 08:49:37 GMT", nov6},
        {"Sun Nov  6 08:49:37 1994", nov6},
        {"Thu, 01 Sep 2011 10:00:01 GMT", FileTimeOf(2011, 9, 1, 10, 0, 1)},
        {"Thu, 29 Feb 2024 23:59:59 GMT", FileTimeOf(2024, 2, 29, 23, 59, 59)},
        {"Sat, 01 Jan 2039 00:00:00 GMT", FileTimeOf(2039, 1, 1, 0, 0, 0)},
        {"Fri, 31 Dec 2100 12:00:00 GMT", FileTimeOf(2100, 12, 31, 12, 0, 0)},
        {"Fri, 01 Jan 1960 00:00:00 GMT", FileTimeOf(1960, 1, 1, 0, 0, 0)},
        {"Mon, 01 Jan 1601 00:00:00 GMT", 0},
        {"Fri, 31 Dec 9999 23:59:59 GMT", FileTimeOf(9999, 12, 31, 23, 59, 59)},
        {"Wed, 31 Dec 1600 23:59:59 GMT", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 PST", std::nullopt},
        {"Sun, 31 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 29 Feb 2023 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Abc 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 99999 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 8:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT trailing", std::nullopt},
        {"1994-11-06T08:49:37Z", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.time) << c.text;
}

// A time the system's own conversion cannot take is no time, or the time itself, never a crash.
TEST_F(Win32HttpClientTest, AnyLastModifiedTheServerSendsIsReadSafely) {
    // Values are percent-encoded in the query so the server can send them back as the header; 1500
    // lies before the FILETIME range.
    const struct {
        const wchar_t* value;
        std::optional<std::uint64_t> time;
    } cases[] = {
        {L"yesterday", std::nullopt},
        {L"Sat,%2001%20Jan%202039%2000:00:00%20GMT", FileTimeOf(2039, 1, 1, 0, 0, 0)},
        {L"Fri,%2031%20Dec%202100%2012:00:00%20GMT", FileTimeOf(2100, 12, 31, 12, 0, 0)},
        {L"Fri,%2001%20Jan%201960%2000:00:00%20GMT", FileTimeOf(1960, 1, 1, 0, 0, 0)},
        {L"Mon,%2001%20Jan%201500%2000:00:00%20GMT", std::nullopt},
    };
    for (const auto& c : cases) {
        // HEAD must succeed even when the date is unreadable.
        ASSERT_TRUE(http.Head(Server() + L"/files/small.txt?fault=date&value=" + c.value, response))
            << c.value;
        EXPECT_EQ(response.lastModified, c.time) << c.value;
        // The length is still reported when the date is rejected.
        EXPECT_EQ(response.contentLength, 11u);
    }
}

}  // namespace
}  // namespace dovani::win32

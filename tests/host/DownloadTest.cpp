/*
 * Exercises toolkit::DownloadFiles and its helpers against a simulated PC and HTTP server. The
 * fixture builds a SetupContext from the SimPc's ports, a setup state, a window model and
 * messages. It points an UpdateServer at a SignedFolder that publishes each file together with a
 * signed FileIndex.sha256. A batch is expected to fetch the index and its signature, make a HEAD
 * per name, and GET a body only when it is needed, verifying each body against the index. The
 * per-name results come back as THTTPResult, and the system last error tells the reason: 2 for a
 * missing name, 59 for network or verification failures. The tests also check the window's
 * Cancel/Close state, file times and held handles.
 */
#include <gtest/gtest.h>

#include "model/SetupCommonConst.h"
#include "model/SetupContext.h"
#include "platform/sim/SimPc.h"
#include "tests/host/DownloadTestServer.h"
#include "toolkit/Download.h"

namespace dovani {
namespace {

using model::CloseButton;
using model::ProgressBar;
using platform::FileTime;
using sim::SimFault;
using testing::SignedFolder;
using testing::TestKey;

// FileTime ticks are 100 ns, so one second is 10,000,000 ticks; the date cases below move by
// exactly this step.
constexpr FileTime kSecond = 10000000ULL;
// An odd second: the server's time must survive exactly, not rounded down to an even one.
constexpr FileTime kServerTime = sim::kDefaultClock - 3600 * kSecond + kSecond;
// Every file lands in this source folder; the fixture also stores it as state.SourceFolder.
const std::wstring kSource = L"C:\\Temp\\7ZipSfx.000\\";

// A function-local static loads the key once and shares it across all tests. The server trusts its
// public DER, and the folder signs with it.
const TestKey& PublisherKey() {
    static const TestKey key("test-private.pem");
    return key;
}

class DownloadTest : public ::testing::Test {
  protected:
    // The source folder must exist before any download. The database label caption is set so that
    // one test can pass it as the batch caption.
    DownloadTest() {
        pc.files.AddFolder(kSource);
        state.SourceFolder = kSource;
        window.SetCaption(model::SQLDBFileLabel, L"도바니 전문점 데이터베이스 파일");
        server.publicKeys = {PublisherKey().PublicDer()};
    }

    // Clearing the recorded requests first makes each Urls and Requests check cover only this
    // batch. The caption feeds the progress label as "<caption> 다운로드 중...".
    toolkit::THTTPResult Download(std::vector<std::wstring> names, bool checkDate = true,
                                  const std::wstring& caption = L"패키지") {
        pc.http.ClearRequests();
        return toolkit::DownloadFiles(ctx, server, caption, names,
                                      checkDate ? toolkit::DateCheck::On : toolkit::DateCheck::Off,
                                      {});
    }
    std::wstring Url(const std::wstring& name) const { return product + name; }
    std::string Contents(const std::wstring& name) {
        return pc.files.ReadBytes(kSource + name).value_or("<none>");
    }
    bool Present(const std::wstring& name) { return pc.files.FileExists(kSource + name); }
    // Partial transfers use the .download suffix, so an empty listing means none was left behind.
    bool NoPartFiles() { return pc.files.List(kSource + L"*.download").empty(); }

    // Members are built in declaration order: os comes from pc, and ctx binds os, state, window
    // and messages. The folder publishes into pc.http, so reordering these would use members not
    // yet built.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    platform::Platform os = pc.Ports();
    model::SetupState state;
    model::WindowModel window;
    model::Messages messages{pc.dialogs, window};
    model::SetupContext ctx{os, state, window, messages};
    toolkit::UpdateServer server{L"http://update.test:8080", {}};
    std::wstring product = L"http://update.test:8080/FTP/Update/Shop/Setup/";
    SignedFolder folder{pc.http, product, PublisherKey()};
};

// The GETs come in a fixed order: index, signature, then the file, with one HEAD for the file. The
// first request gets 1000 for both timeouts and the body transfer gets 1200000 for reading. The
// stored file keeps the server's time and stays held open.
TEST_F(DownloadTest, FetchesAVerifiedFileKeepsTheServerTimeAndHoldsIt) {
    folder.Publish(L"a.exe", "program", kServerTime);
    std::vector<std::wstring> progressLines;

    EXPECT_EQ(Download({L"a.exe"}), (toolkit::THTTPResult{true}));

    EXPECT_EQ(Contents(L"a.exe"), "program");
    EXPECT_EQ(pc.files.LastWriteTime(kSource + L"a.exe"), kServerTime);
    EXPECT_TRUE(pc.files.IsHeldOpen(kSource + L"a.exe"));
    EXPECT_TRUE(NoPartFiles());
    EXPECT_EQ(window[model::ProgressLabel].caption, L"패키지 다운로드 중...");
    EXPECT_EQ(pc.http.Urls(L"HEAD"), (std::vector<std::wstring>{Url(L"a.exe")}));
    EXPECT_EQ(pc.http.Urls(L"GET"),
              (std::vector<std::wstring>{Url(L"FileIndex.sha256"), Url(L"FileIndex.sha256.sig"),
                                         Url(L"a.exe")}));
    const auto& requests = pc.http.Requests();
    EXPECT_EQ(requests.front().connectTimeout, 1000u);
    EXPECT_EQ(requests.front().readTimeout, 1000u);
    EXPECT_EQ(requests.back().readTimeout, 1200000u);
}

// The 300000-byte body makes the transfer pump messages. On each pump, Close must read 취소 and be
// enabled, with the bar and system menu showing. Afterwards the bar sits full, Close reads 닫기
// disabled, and the bar and menu are hidden.
TEST_F(DownloadTest, TheWindowOffersCancelOnlyWhileTheBatchRuns) {
    folder.Publish(L"a.exe", std::string(300000, 'x'), kServerTime);
    std::vector<std::wstring> closeCaptions;
    pc.pump.OnProcessMessages([&] {
        closeCaptions.push_back(window[CloseButton].caption);
        EXPECT_TRUE(window[CloseButton].enabled);
        EXPECT_TRUE(window[ProgressBar].visible);
        EXPECT_TRUE(window.Form().systemMenu);
    });
    Download({L"a.exe"});
    ASSERT_FALSE(closeCaptions.empty());
    EXPECT_EQ(closeCaptions.front(), L"취소");
    EXPECT_EQ(window[ProgressBar].maximum, 300000);
    EXPECT_EQ(window[ProgressBar].position, 300000);
    EXPECT_EQ(window[CloseButton].caption, L"닫기");
    EXPECT_FALSE(window[CloseButton].enabled);
    EXPECT_FALSE(window[ProgressBar].visible);
    EXPECT_FALSE(window.Form().systemMenu);

    EXPECT_TRUE(Download({}).empty()) << "an empty list still enters and leaves the download state";
    EXPECT_TRUE(pc.http.Requests().empty());
    EXPECT_EQ(window[CloseButton].caption, L"닫기");
}

// With no server, names that have a local copy (a and c) still count as usable and b.exe without
// one is false. The batch gives up with 59 after three HEADs.
TEST_F(DownloadTest, AnUnreachableServerLeavesPresentFilesUsable) {
    pc.files.AddFile(kSource + L"a.exe", {.contents = "old"});
    pc.files.AddFile(kSource + L"c.exe", {.contents = "old"});
    pc.http.SetOffline(true);

    EXPECT_EQ(Download({L"a.exe", L"b.exe", L"c.exe"}), (toolkit::THTTPResult{true, false, true}));
    EXPECT_EQ(pc.system.LastError(), 59u);
    EXPECT_EQ(pc.http.Urls(L"HEAD").size(), 3u) << "three attempts, then the batch stops";
    EXPECT_EQ(Contents(L"a.exe"), "old");
}

// The HEAD for the unpublished a.exe ends the batch with error 2, so b.exe is never asked for, yet
// it is true through its older local copy.
TEST_F(DownloadTest, NotFoundStopsTheBatchWithFileNotFound) {
    folder.Publish(L"b.exe", "b", kServerTime);
    pc.files.AddFile(kSource + L"b.exe", {.contents = "old"});

    EXPECT_EQ(Download({L"a.exe", L"b.exe"}), (toolkit::THTTPResult{false, true}));
    EXPECT_EQ(pc.system.LastError(), 2u);
    EXPECT_EQ(pc.http.Urls(L"HEAD"), (std::vector<std::wstring>{Url(L"a.exe")}));
}

// Two refusals are absorbed before success. For b.exe the three faults split as one on the HEAD
// and two dropped GETs after 3 bytes; the third GET delivers the whole body.
TEST_F(DownloadTest, RetriesAFailingHeadAndGet) {
    folder.Publish(L"a.exe", "program", kServerTime).fault = SimFault::Refused;
    pc.http.At(Url(L"a.exe")).faultCount = 2;
    EXPECT_EQ(Download({L"a.exe"}), (toolkit::THTTPResult{true}));

    auto& file = folder.Publish(L"b.exe", "program", kServerTime);
    file.fault = SimFault::DropInBody;
    file.dropAfter = 3;
    file.faultCount = 3;  // the HEAD takes one, the GET fails twice
    EXPECT_EQ(Download({L"b.exe"}), (toolkit::THTTPResult{true}));
    EXPECT_EQ(Contents(L"b.exe"), "program");
}

struct DateCase {
    const char* name;
    std::optional<FileTime> localTime;  // empty: no local copy
    bool checkDate;
    bool fetched;
};

class DownloadDateTest : public DownloadTest, public ::testing::WithParamInterface<DateCase> {};

// A copy is replaced when it is missing, older than the server's time, or the date check is off. A
// copy with the same or a later time is kept.
TEST_P(DownloadDateTest, FetchesOnlyWhatIsMissingOrOlder) {
    const DateCase& c = GetParam();
    folder.Publish(L"a.exe", "new", kServerTime);
    if (c.localTime)
        pc.files.AddFile(kSource + L"a.exe", {.contents = "old", .lastWrite = *c.localTime});

    EXPECT_EQ(Download({L"a.exe"}, c.checkDate), (toolkit::THTTPResult{true}));
    EXPECT_EQ(Contents(L"a.exe"), c.fetched ? "new" : "old");
    EXPECT_EQ(pc.http.Urls(L"HEAD").size(), 1u) << "the HEAD is made in every case";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadDateTest,
    ::testing::Values(DateCase{"Missing", std::nullopt, true, true},
                      DateCase{"SameTime", kServerTime, true, false},
                      DateCase{"Later", kServerTime + kSecond, true, false},
                      DateCase{"OneSecondOlder", kServerTime - kSecond, true, true},
                      DateCase{"NoDateCheck", kServerTime + kSecond, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The first batch stamps the server's time on the file, so the second needs only its HEAD and no
// GET.
TEST_F(DownloadTest, AFetchedFileIsNotFetchedAgainInTheNextBatch) {
    folder.Publish(L"a.exe", "new", kServerTime);
    Download({L"a.exe"});
    Download({L"a.exe"});
    EXPECT_TRUE(pc.http.Urls(L"GET").empty());
}

// With the date check off, even a copy still held open from the first batch is replaced, and the
// new copy is held again.
TEST_F(DownloadTest, WithoutTheDateCheckAHeldCopyIsReplaced) {
    folder.Publish(L"DovaniSetup.ini", "first", kServerTime);
    ASSERT_EQ(Download({L"DovaniSetup.ini"}, false), (toolkit::THTTPResult{true}));
    folder.Publish(L"DovaniSetup.ini", "second", kServerTime);
    EXPECT_EQ(Download({L"DovaniSetup.ini"}, false), (toolkit::THTTPResult{true}));
    EXPECT_EQ(Contents(L"DovaniSetup.ini"), "second");
    EXPECT_TRUE(pc.files.IsHeldOpen(kSource + L"DovaniSetup.ini"));
}

// The installer's own name, with its module older than the server, goes to Update_<name>; the
// plain name is never created and the module is not overwritten. In the second batch the module's
// time equals the server's, so the call returns true without fetching anything.
TEST_F(DownloadTest, TheInstallersOwnFileBecomesTheSelfUpdateCopy) {
    const std::wstring own = L"DovaniShopSetup.exe";
    pc.files.SetLastWriteTime(pc.system.ModulePath(), kServerTime - kSecond);
    folder.Publish(own, "newer installer", kServerTime);

    EXPECT_EQ(Download({own}), (toolkit::THTTPResult{true}));
    EXPECT_EQ(Contents(L"Update_" + own), "newer installer");
    EXPECT_FALSE(Present(own));
    EXPECT_NE(pc.files.ReadBytes(pc.system.ModulePath()), "newer installer");

    pc.files.DeleteFile(kSource + L"Update_" + own);
    pc.files.SetLastWriteTime(pc.system.ModulePath(), kServerTime);
    EXPECT_EQ(Download({own}), (toolkit::THTTPResult{true})) << "starts true without a look";
    EXPECT_TRUE(pc.http.Urls(L"GET").empty());
}

// With the database caption the file gets the local clock, not kServerTime.
TEST_F(DownloadTest, DatabaseFilesKeepTheTimeOfSaving) {
    folder.Publish(L"DB.7z", "archive", kServerTime);
    Download({L"DB.7z"}, true, window[model::SQLDBFileLabel].caption);
    EXPECT_EQ(pc.files.LastWriteTime(kSource + L"DB.7z"), sim::kDefaultClock);
}

// b.exe comes in 100-byte chunks, and setting tag 1 at 500 bytes stands for closing the window.
// The transfer ends at the 600-byte report with no part file left. a stays, b and c are false, c
// gets no HEAD, and the last error stays 0.
TEST_F(DownloadTest, ClosingTheWindowStopsAfterTheCurrentTransfer) {
    for (const auto* name : {L"a.exe", L"b.exe", L"c.exe"})
        folder.Publish(name, std::string(1000, 'x'), kServerTime);
    auto& second = pc.http.At(Url(L"b.exe"));
    second.chunk = 100;
    std::uint64_t delivered = 0;
    second.onChunk = [&](std::uint64_t bytes) {
        delivered = bytes;
        if (bytes == 500) window.SetTag(1);
    };
    pc.system.SetLastError(0);

    EXPECT_EQ(Download({L"a.exe", L"b.exe", L"c.exe"}), (toolkit::THTTPResult{true, false, false}));
    EXPECT_EQ(pc.system.LastError(), 0u);
    EXPECT_TRUE(Present(L"a.exe"));
    EXPECT_FALSE(Present(L"b.exe"));
    EXPECT_TRUE(NoPartFiles());
    EXPECT_EQ(pc.http.Urls(L"HEAD").back(), Url(L"b.exe"));
    EXPECT_EQ(delivered, 600u) << "the transfer ends at its next progress report";
}

// The index decides the size: a HEAD that announces another one ends the batch before the body
// is asked for, as a body longer than the index says does.
TEST_F(DownloadTest, AServerAnnouncingAnotherSizeThanTheIndexIsRefusedWithoutATransfer) {
    // Both announced sizes differ from the indexed 1000, one 50 MiB larger and one a byte short.
    // Either way the older copy is deleted, a.exe gets no GET, the error is 59, and b.exe gets no
    // HEAD.
    for (const std::uint64_t announced : {1000u + 50u * 1024 * 1024, 999u}) {
        folder.Publish(L"a.exe", std::string(1000, 'a'), kServerTime).headLength = announced;
        folder.Publish(L"b.exe", "b", kServerTime);
        pc.files.AddFile(kSource + L"a.exe",
                         {.contents = "old", .lastWrite = kServerTime - kSecond});

        EXPECT_EQ(Download({L"a.exe", L"b.exe"}), (toolkit::THTTPResult{false, false}));
        EXPECT_EQ(pc.system.LastError(), 59u);
        EXPECT_FALSE(Present(L"a.exe"));
        EXPECT_TRUE(NoPartFiles());
        for (const auto& url : pc.http.Urls(L"GET")) EXPECT_NE(url, Url(L"a.exe"));
        EXPECT_EQ(pc.http.Urls(L"HEAD").size(), 1u) << "b.exe is not asked for";
    }
}

// A name that climbs out of the folder is refused with error 2 before any request.
TEST_F(DownloadTest, RefusesANameThatIsNotABareFileName) {
    EXPECT_EQ(Download({L"..\\evil.exe"}), (toolkit::THTTPResult{false}));
    EXPECT_EQ(pc.system.LastError(), 2u);
    EXPECT_TRUE(pc.http.Requests().empty());
}

// The first index lacks b.exe, and re-signing during a.exe's transfer publishes a newer one. The
// six GETs are: index, signature, a.exe, then index, signature and b.exe again.
TEST_F(DownloadTest, FetchesTheIndexAgainWhenItLacksAName) {
    folder.Publish(L"a.exe", "a", kServerTime);
    const std::string oldIndex = folder.Index();
    folder.Publish(L"b.exe", "b", kServerTime);
    // The batch first sees an index from before b.exe; the publisher re-signs meanwhile.
    pc.http.Put(Url(L"FileIndex.sha256"), oldIndex);
    pc.http.Put(Url(L"FileIndex.sha256.sig"), PublisherKey().Sign(oldIndex));
    pc.http.At(Url(L"a.exe")).onChunk = [&](std::uint64_t) { folder.Sign(); };

    EXPECT_EQ(Download({L"a.exe", L"b.exe"}), (toolkit::THTTPResult{true, true}));
    EXPECT_EQ(pc.http.Urls(L"GET").size(), 6u);
}

// Takes one name and returns true only if the file is present afterwards. With an empty caption
// the label shows the file's own name.
TEST_F(DownloadTest, DownloadSetupFilesIsTrueOnlyForAPresentFile) {
    folder.Publish(L"a.exe", "a", kServerTime);
    EXPECT_TRUE(
        toolkit::DownloadSetupFiles(ctx, server, L"", L"a.exe", toolkit::DateCheck::On, {}));
    EXPECT_FALSE(
        toolkit::DownloadSetupFiles(ctx, server, L"", L"missing.exe", toolkit::DateCheck::On, {}));
    EXPECT_EQ(window[model::ProgressLabel].caption, L"a.exe 다운로드 중...")
        << "the file's own name";
}

// The bar takes only the low 32 bits: 2^32 + 700 moves it to 700. Each call pumps messages once.
TEST_F(DownloadTest, HttpWorkMovesTheBarByTheLow32BitsAndPumps) {
    window.SetProgress(ProgressBar, 0, 1000);
    toolkit::HTTPWork(ctx, (std::uint64_t{1} << 32) + 700);
    EXPECT_EQ(window[ProgressBar].position, 700);
    EXPECT_EQ(pc.pump.ProcessCount(), 1);
}

// Every kind of bad download: the file never stays under its name, the result is false, the
// batch stops with 59 and no later file is asked for.
struct TamperCase {
    const char* name;
    // Runs after publishing and alters the server, folder or index before the batch.
    std::function<void(DownloadTest&, SignedFolder&, sim::SimHttp&)> tamper;
    // A transfer that keeps breaking is a network failure: an older copy stays as it was.
    bool networkFailure = false;
};

class DownloadTamperTest : public DownloadTest, public ::testing::WithParamInterface<TamperCase> {
  public:
    // a.exe is tampered and b.exe is clean, yet b.exe must never be asked for because the batch
    // stops at a.exe.
    void Run(bool oldCopy) {
        folder.Publish(L"a.exe", "the published program", kServerTime);
        folder.Publish(L"b.exe", "b", kServerTime);
        if (oldCopy)
            pc.files.AddFile(kSource + L"a.exe",
                             {.contents = "old", .lastWrite = kServerTime - kSecond});
        GetParam().tamper(*this, folder, pc.http);

        const bool kept = oldCopy && GetParam().networkFailure;
        EXPECT_EQ(Download({L"a.exe", L"b.exe"}), (toolkit::THTTPResult{kept, false}));
        EXPECT_EQ(pc.system.LastError(), 59u);
        EXPECT_EQ(Contents(L"a.exe"), kept ? "old" : "<none>");
        EXPECT_TRUE(NoPartFiles());
        EXPECT_EQ(pc.http.Urls(L"HEAD").size(), 1u);
    }
};

TEST_P(DownloadTamperTest, NeverLeavesTheFileUnderItsName) {
    Run(false);
}
TEST_P(DownloadTamperTest, DeletesAnOlderCopyOnAFailedCheck) {
    Run(true);
}

// The full URL of a.exe, the same as Url(L"a.exe"), for lambdas that cannot reach the fixture.
const std::wstring kA = L"http://update.test:8080/FTP/Update/Shop/Setup/a.exe";

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadTamperTest,
    ::testing::Values(
        TamperCase{"WrongDigest", [](auto&, auto&, auto& http) { http.At(kA).body[0] ^= 1; }},
        TamperCase{"BodyShorterThanIndexed",
                   [](auto&, auto&, auto& http) { http.At(kA).body.pop_back(); }},
        TamperCase{"BodyLongerThanIndexed",
                   [](auto&, auto&, auto& http) { http.At(kA).body += "!"; }},
        TamperCase{"BodyCutShort",
                   [](auto&, auto&, auto& http) {
                       // Marked as a network failure, so an older copy is expected to stay.
                       http.At(kA).fault = SimFault::DropInBody;
                       http.At(kA).dropAfter = 5;
                   },
                   true},
        TamperCase{"IndexTransferKeepsBreaking",
                   [](auto&, auto&, auto& http) {
                       auto& index = http.At(
                           L"http://update.test:8080/FTP/Update/Shop/Setup/FileIndex.sha256");
                       index.fault = SimFault::DropInBody;
                       index.dropAfter = 5;
                   },
                   true},
        TamperCase{"IndexSignatureUnreachable",
                   [](auto&, auto&, auto& http) {
                       http.At(L"http://update.test:8080/FTP/Update/Shop/Setup/"
                               L"FileIndex.sha256.sig")
                           .fault = SimFault::Refused;
                   },
                   true},
        TamperCase{"NameMissingFromIndex",
                   [](auto&, auto& f, auto&) { f.RemoveIndexLine(L"a.exe"); }},
        TamperCase{
            "IndexLineForgedAfterSigning",
            [](auto&, auto& f, auto& http) {
                // The signature saved before rewriting is put back afterwards. The index then
                // names the digest of "evil" and its length of 4, while the signature covers the
                // earlier index.
                http.At(kA).body = "evil";
                const std::string signature =
                    http.At(L"http://update.test:8080/FTP/Update/Shop/Setup/FileIndex.sha256.sig")
                        .body;
                f.SetIndexLine(L"a.exe", testing::Sha256Hex("evil") + " 4 a.exe\n");
                http.At(L"http://update.test:8080/FTP/Update/Shop/Setup/FileIndex.sha256.sig")
                    .body = signature;
            }},
        TamperCase{"IndexSignedByAnUnknownKey", [](auto&, auto& f, auto&) { f.Sign(TestKey()); }},
        TamperCase{"NoIndexSignature",
                   [](auto&, auto&, auto& http) {
                       http.Remove(
                           L"http://update.test:8080/FTP/Update/Shop/Setup/FileIndex.sha256.sig");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dovani

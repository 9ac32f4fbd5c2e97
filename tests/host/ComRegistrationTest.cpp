/*
 * Checks that registering a COM control library on a simulated Windows 7 PC calls the library's
 * registration entry once and unloads it again, and that each way it can fail becomes the text of
 * the PlatformError it raises. The fixture builds the simulated PC, takes its platform ports, and
 * gives three error codes system message texts, which the expected failure texts are built from.
 * RegisterText runs the registration and returns the caught error's text. The parameterised suite
 * sets up the file and the simulated server for each case, then checks the text and that no
 * library is left loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ErrorCodes.h"
#include "platform/PlatformError.h"
#include "platform/sim/SimPc.h"
#include "toolkit/ComRegistration.h"

namespace dovani {
namespace {

using sim::SimComLibraries;

// Only the folder is created for this path; each test decides whether the file itself exists and
// what it holds.
const std::wstring kControl = L"D:\\DovaniPOS\\DovoRAR\\Grid.ocx";

class ComRegistrationTest : public ::testing::Test {
  protected:
    ComRegistrationTest() {
        pc.files.AddFolder(L"D:\\DovaniPOS\\DovoRAR");
        // The "%1" in the BadExeFormat text is never filled in: the NotALibrary case expects it to
        // appear literally after the path prefix.
        pc.system.SetMessageText(platform::err::ModuleNotFound, L"지정된 모듈을 찾을 수 없습니다.");
        pc.system.SetMessageText(platform::err::ProcNotFound,
                                 L"지정된 프로시저를 찾을 수 없습니다.");
        pc.system.SetMessageText(platform::err::BadExeFormat,
                                 L"%1은(는) 올바른 Win32 응용 프로그램이 아닙니다.");
    }

    // The text of the error the registration raised; empty when it raised none.
    std::wstring RegisterText() {
        // Only PlatformError is caught, so any other exception escapes and fails the test instead
        // of being turned into text.
        try {
            toolkit::RegisterComLibrary(os, kControl);
        } catch (const platform::PlatformError& error) {
            return error.Text();
        }
        return {};
    }

    // pc must be declared before os, because os is initialised from pc's ports.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    platform::Platform os = pc.Ports();
};

TEST_F(ComRegistrationTest, ALibraryRegistersItselfAndIsUnloaded) {
    // Contents starting with "MZ" pass the library format check in these tests; the "plain text"
    // case shows other contents are rejected.
    pc.files.AddFile(kControl, {.contents = "MZ control"});
    EXPECT_EQ(RegisterText(), L"");
    ASSERT_EQ(pc.comLibraries.Calls().size(), 1u);
    EXPECT_EQ(pc.comLibraries.Calls()[0].path, kControl);
    EXPECT_EQ(pc.comLibraries.Calls()[0].entry, platform::ComServerEntry::Register);
    // A count of zero after success shows the library was unloaded once its registration entry
    // returned.
    EXPECT_EQ(pc.comLibraries.LoadedCount(), 0);
}

struct FailureCase {
    const char* name;
    std::string contents;  // empty: no file
    sim::SimComServer server;
    std::wstring text;
};

class ComRegistrationFailure : public ComRegistrationTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ComRegistrationFailure, RaisesTheReasonAndUnloadsTheLibrary) {
    const auto& c = GetParam();
    // Empty contents add no file, which gives the MissingFile case.
    if (!c.contents.empty()) pc.files.AddFile(kControl, {.contents = c.contents});
    pc.comLibraries.SetServer(kControl, c.server);
    // The text for 0x80070005 is set for every case, but only EntryReportsFailure uses it;
    // 0x80040201 has no text, so that case expects the "OLE error 80040201" fallback.
    pc.system.SetMessageText(0x80070005u, L"액세스가 거부되었습니다.");

    EXPECT_EQ(RegisterText(), c.text);
    EXPECT_EQ(pc.comLibraries.LoadedCount(), 0);
}

// Only the two load failures, missing file and bad format, have the control's path and ": " in
// front of the text; failures from the entry point carry the message alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComRegistrationFailure,
    ::testing::Values(
        FailureCase{"MissingFile", "", {}, kControl + L": 지정된 모듈을 찾을 수 없습니다."},
        FailureCase{"NotALibrary",
                    "plain text",
                    {},
                    kControl + L": %1은(는) 올바른 Win32 응용 프로그램이 아닙니다."},
        FailureCase{"NoRegistrationEntry",
                    "MZ",
                    {.exportsEntries = false},
                    L"지정된 프로시저를 찾을 수 없습니다."},
        FailureCase{"EntryReportsFailure",
                    "MZ",
                    {.result = static_cast<std::int32_t>(0x80070005u)},
                    L"액세스가 거부되었습니다."},
        FailureCase{"FailureWithoutSystemText",
                    "MZ",
                    {.result = static_cast<std::int32_t>(0x80040201u)},
                    L"OLE error 80040201"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dovani

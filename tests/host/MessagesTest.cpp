// The three message boxes and the progress line.
#include <gtest/gtest.h>

#include "model/ControlIds.h"
#include "tests/host/support/RecordingWindowObserver.h"
#include "tests/host/support/SimTestSupport.h"

namespace dovani::test {
namespace {

using MessagesTest = SimPcTest;

TEST_F(MessagesTest, EachKindOfBoxHasItsFlagsAndTheInstallerCaption) {
    const std::wstring twoParts = L"첫째 줄\r\r둘째 줄";
    // Boxes are scripted in order with their text, flags and the button to answer; the two
    // confirmations answer yes then no, which ShowConfirmation returns as true then false.
    pc_.dialogs.Expect({L"알림", 0x40, platform::mb::IdOk});
    pc_.dialogs.Expect({twoParts, 0x10, platform::mb::IdOk});
    pc_.dialogs.Expect({L"계속할까요?", 0x24, platform::mb::IdYes});
    pc_.dialogs.Expect({L"계속할까요?", 0x24, platform::mb::IdNo});

    Form().ShowInformation(L"알림");
    Form().ShowError(twoParts);
    EXPECT_TRUE(Form().ShowConfirmation(L"계속할까요?"));
    EXPECT_FALSE(Form().ShowConfirmation(L"계속할까요?"));

    for (const auto& box : pc_.dialogs.Shown()) EXPECT_EQ(box.caption, kCaption);
}

TEST_F(MessagesTest, TheCaptionStaysWhateverTheWindowSays) {
    // The window's caption is changed first, and the box is still expected to match the scripted
    // one.
    Form().Window().SetFormCaption(L"다른 제목");
    pc_.dialogs.ExpectInformation(L"알림");
    Form().ShowInformation(L"알림");
}

TEST_F(MessagesTest, ProgressRepaintsTheLineAtOnceWithoutABox) {
    RecordingWindowObserver view(Form().Window());
    // Each call repaints the progress label at once, so two calls give two repaints in order, the
    // label keeps the last text, and no box appears.
    Form().ShowProgress(L"DB.7z 다운로드 중...");
    Form().ShowProgress(L"Microsoft SQL Server 2008 R2 Express Edition 설치 중...");

    EXPECT_EQ(Form().Window()[model::ProgressLabel].caption,
              L"Microsoft SQL Server 2008 R2 Express Edition 설치 중...");
    ASSERT_EQ(view.Repaints().size(), 2u);
    EXPECT_EQ(view.Repaints()[0].id, model::ProgressLabel);
    EXPECT_EQ(view.Repaints()[0].caption, L"DB.7z 다운로드 중...");
    EXPECT_TRUE(pc_.dialogs.Shown().empty());
}

}  // namespace
}  // namespace dovani::test

// The kit every install step uses on the component boxes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/ComponentBoxes.h"

namespace dovani::model {
namespace {

// Only a box that is both enabled and ticked counts as selected, and only a disabled ticked box
// counts as present; an unticked box is neither, whether or not it is enabled.
TEST(ComponentBoxes, EnabledAndTickedIsSelectedDisabledAndTickedIsPresent) {
    const struct {
        bool enabled, checked, selected, present;
    } cases[] = {
        {true, true, true, false},
        {false, true, false, true},
        {true, false, false, false},
        {false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enabled=" << c.enabled << " checked=" << c.checked);
        // Each row gets a fresh window, so no state carries over from the previous combination.
        WindowModel window;
        window.SetEnabled(SQLEngineCheckBox, c.enabled);
        window.SetChecked(SQLEngineCheckBox, c.checked);
        EXPECT_EQ(IsSelected(window, SQLEngineCheckBox), c.selected);
        EXPECT_EQ(IsPresent(window, SQLEngineCheckBox), c.present);
    }
}

TEST(ComponentBoxes, TheSelectedTextIsThePickedRowOrNothing) {
    WindowModel window;
    window.SetItems(SQLEngineComboBox, {L"2008 R2", L"2005", L"2000"});
    // With no item index set, the text is empty; index 1 is zero-based and picks the second row,
    // "2005".
    EXPECT_EQ(SelectedText(window, SQLEngineComboBox), L"");
    window.SetItemIndex(SQLEngineComboBox, 1);
    EXPECT_EQ(SelectedText(window, SQLEngineComboBox), L"2005");
}

// A step for the two program boxes with the POS box selected and the back-office box present.
class BoxesOutcomeTest : public ::testing::Test {
  protected:
    // The POS box is left at its default enabled state, so it is selected; the disabled
    // back-office box is present.
    BoxesOutcomeTest() {
        window.SetChecked(ProgramPosCheckBox, true);
        window.SetChecked(ProgramBackCheckBox, true);
        window.SetEnabled(ProgramBackCheckBox, false);
    }
    WindowModel window;
};

TEST_F(BoxesOutcomeTest, TellsWhichBoxesWereSelectedWhenTheStepBegan) {
    // The outcome records at construction which of the listed boxes were selected, so the present
    // back-office box reports false.
    const BoxesOutcome boxes(window, {ProgramPosCheckBox, ProgramBackCheckBox});
    EXPECT_TRUE(boxes.WasSelected(ProgramPosCheckBox));
    EXPECT_FALSE(boxes.WasSelected(ProgramBackCheckBox));
    EXPECT_TRUE(boxes.AnyWasSelected());
}

TEST_F(BoxesOutcomeTest, SuccessLeavesTheSelectedBoxesPresent) {
    {
        BoxesOutcome boxes(window, {ProgramPosCheckBox, ProgramBackCheckBox});
        // Calling Succeeded before the outcome is destroyed turns the selected POS box into a
        // present one, ticked and disabled, while the box that was already present stays so.
        boxes.Succeeded();
    }
    EXPECT_TRUE(IsPresent(window, ProgramPosCheckBox));
    EXPECT_TRUE(IsPresent(window, ProgramBackCheckBox));
}

TEST_F(BoxesOutcomeTest, AFailureOrAnErrorPassingThroughUnticksThemAndLeavesPresentOnes) {
    { const BoxesOutcome boxes(window, {ProgramPosCheckBox, ProgramBackCheckBox}); }
    EXPECT_FALSE(window[ProgramPosCheckBox].checked);
    EXPECT_TRUE(IsPresent(window, ProgramBackCheckBox));

    window.SetChecked(ProgramPosCheckBox, true);
    try {
        // When the exception unwinds past the outcome, its destructor runs the same way as the
        // failure path: the box is unticked but stays enabled for another try.
        const BoxesOutcome boxes(window, {ProgramPosCheckBox});
        throw std::runtime_error("registration failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(window[ProgramPosCheckBox].checked);
    EXPECT_TRUE(window[ProgramPosCheckBox].enabled);
}

}  // namespace
}  // namespace dovani::model

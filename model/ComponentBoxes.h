#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "model/WindowModel.h"

namespace dovani::model {

// A component box is selected when it is enabled and ticked (install it in this run) and present
// when it is disabled and ticked (found at start or installed earlier in this window).
bool IsSelected(const WindowModel& window, ControlId box);
bool IsPresent(const WindowModel& window, ControlId box);

// The text of the row picked in a list; empty when no row is picked.
std::wstring SelectedText(const WindowModel& window, ControlId list);

// The selected components that go into the installation folder: the programs, the VAN module and
// the database files. The engine alone needs none.
bool NeedsFolder(const WindowModel& window);

// A component's label takes the tooltip colour while its box is ticked, grey otherwise.
inline constexpr Colour TickedLabelColour = Colour::System(ColorInfoBk);
inline constexpr Colour ClearedLabelColour = Colour::Rgb(238, 238, 238);

// What an install step leaves on the boxes it works for, however it ends (also when an error
// passes through): each of them that is still selected becomes present after success and is
// unticked otherwise, in the order given. Unticking runs the selection rules like any tick change.
class BoxesOutcome {
  public:
    BoxesOutcome(WindowModel& window, std::initializer_list<ControlId> boxes);
    BoxesOutcome(const BoxesOutcome&) = delete;
    BoxesOutcome& operator=(const BoxesOutcome&) = delete;
    ~BoxesOutcome();

    // Whether the box was selected when the step began.
    bool WasSelected(ControlId box) const;
    bool AnyWasSelected() const;
    void Succeeded() { succeeded_ = true; }

  private:
    WindowModel& window_;
    std::vector<ControlId> boxes_;
    std::vector<ControlId> selected_;
    bool succeeded_ = false;
};

}  // namespace dovani::model

/*
 * Reads the setup window's check boxes and lists. A box counts as selected when it is checked and
 * enabled, and as present when it is checked but disabled. BoxesOutcome notes which of its boxes
 * were selected when it was built. When it is destroyed, each box still selected is disabled if
 * succeeded_ is set and unchecked otherwise.
 */
#include "model/ComponentBoxes.h"

#include <algorithm>

namespace dovani::model {

bool IsSelected(const WindowModel& window, ControlId box) {
    return window[box].enabled && window[box].checked;
}

bool IsPresent(const WindowModel& window, ControlId box) {
    return !window[box].enabled && window[box].checked;
}

std::wstring SelectedText(const WindowModel& window, ControlId list) {
    const auto& c = window[list];
    // An index that is out of range, including -1 for no selection, gives an empty string.
    if (c.itemIndex < 0 || c.itemIndex >= static_cast<int>(c.items.size())) return {};
    return c.items[static_cast<std::size_t>(c.itemIndex)];
}

bool NeedsFolder(const WindowModel& window) {
    return IsSelected(window, ProgramBackCheckBox) || IsSelected(window, ProgramPosCheckBox) ||
           IsSelected(window, VANModuleCheckBox) || IsSelected(window, SQLDBFileCheckBox);
}

BoxesOutcome::BoxesOutcome(WindowModel& window, std::initializer_list<ControlId> boxes)
    : window_(window), boxes_(boxes) {
    for (const auto box : boxes_) {
        if (IsSelected(window_, box)) selected_.push_back(box);
    }
}

BoxesOutcome::~BoxesOutcome() {
    for (const auto box : boxes_) {
        // Boxes that were unselected in the meantime are left as they are.
        if (!IsSelected(window_, box)) continue;
        if (succeeded_) {
            window_.SetEnabled(box, false);
        } else {
            window_.SetChecked(box, false);
        }
    }
}

bool BoxesOutcome::WasSelected(ControlId box) const {
    return std::find(selected_.begin(), selected_.end(), box) != selected_.end();
}

bool BoxesOutcome::AnyWasSelected() const {
    return !selected_.empty();
}

}  // namespace dovani::model

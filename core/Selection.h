#pragma once

#include <string>
#include <vector>

#include "model/ControlIds.h"
#include "model/SetupContext.h"
#include "model/WindowModel.h"

namespace dovani::core {

// A component box is selected when it is enabled and ticked (install it in this run) and present
// when it is disabled and ticked (found at start or installed earlier in this window).
bool IsSelected(const model::WindowModel& window, model::ControlId box);

// The selection rules of the component panel. Run whenever a box's tick changes, whoever changes
// it, and whenever the user picks another row in a list; `sender` is the control that changed.
void CheckBoxClick(model::SetupContext& ctx, model::ControlId sender);

// A click on one of the five component labels toggles its box, unless the box is disabled.
void CheckBoxLabelClick(model::SetupContext& ctx, model::ControlId label);

// The "…" button: the chosen folder, as the browser returns it, goes into the folder field.
void SetupFolderButtonClick(model::SetupContext& ctx);

// The shell's folder browser; false with an empty folder when the user cancels.
bool BrowseForFolder(model::SetupContext& ctx, std::wstring& folder);

// Proposes the installation folder: the one the suite was installed in before, else a default.
// Remembers an earlier installation's folder so that the installation asks before moving, and
// shows the payment network the earlier installation used.
void FindInstalledFolder(model::SetupContext& ctx);

// The folder of the Miniframe SoftXpand multi-seat host, ending in a backslash; empty when
// SoftXpand is absent or does not start with its warden.
std::wstring GetSoftXpandFolder(model::SetupContext& ctx);

// The pieces of a text between separators, in order; an empty text has none.
std::vector<std::wstring> SplitText(const std::wstring& text, wchar_t separator);

}  // namespace dovani::core

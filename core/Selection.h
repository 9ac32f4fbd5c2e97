#pragma once

#include <string>

#include "model/ControlIds.h"
#include "model/SetupContext.h"

namespace dovani::core {

// The selection rules of the component panel. Run whenever a box's tick changes, whoever changes
// it, and whenever the user picks another row in a list; `sender` is the control that changed.
void CheckBoxClick(model::SetupContext& ctx, model::ControlId sender);

// A click on one of the five component labels toggles its box, unless the box is disabled.
void CheckBoxLabelClick(model::SetupContext& ctx, model::ControlId label);

// The "…" button: the chosen folder, as the browser returns it, goes into the folder field.
void SetupFolderButtonClick(model::SetupContext& ctx);

// The shell's folder browser; false with an empty folder when the user cancels.
bool BrowseForFolder(model::SetupContext& ctx, std::wstring& folder);

}  // namespace dovani::core

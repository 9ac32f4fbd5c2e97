#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::core {

// The nine-character record of the selection: the three boxes, the VAN and security-module rows,
// the engine box and row, and the database box. A present component counts as not selected.
std::wstring SetupOptionText(const model::WindowModel& window);

// Whether a text has exactly the form SetupOptionText writes: flags "0" or "1", the VAN and
// module rows only (and then within their tables) when the VAN box is, the engine row only when
// the engine box is.
bool IsSetupOptionText(const std::wstring& option);

// Ticks the boxes and selects the rows a record of at least nine characters names, as a restore
// after a restart does; each tick runs the selection rules.
void ApplySetupOption(model::WindowModel& window, const std::wstring& option);

// Whether a selection saved before a restart waits in the product key.
bool HasSavedSetupState(model::SetupContext& ctx);

// With `record`, registers the installer to run once at the next logon and saves the selection
// and the folder in the product key; without, removes all three.
void SaveSetupState(model::SetupContext& ctx, bool record);

// Restores a selection saved before a restart, and always consumes the saved values. True when a
// selection was restored: the installation then continues by itself.
bool LoadSetupState(model::SetupContext& ctx);

// Announces the restart and asks for it: through the SoftXpand stopper on a multi-seat host,
// otherwise with the shutdown privilege of the installer's own process. Nothing is reported.
void RestartWindows(model::SetupContext& ctx);

// On Vista and later, has Windows start the installer (and its package) as on Windows XP SP2.
void SetCompatibilityMode(model::SetupContext& ctx);

}  // namespace dovani::core

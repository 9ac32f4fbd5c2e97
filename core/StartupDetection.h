#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::core {

// Proposes the installation folder: the one the suite was installed in before, else a default.
// Remembers an earlier installation's folder so that the installation asks before moving, and
// shows the payment network the earlier installation used.
void FindInstalledFolder(model::SetupContext& ctx);

// The folder of the Miniframe SoftXpand multi-seat host, ending in a backslash; empty when
// SoftXpand is absent or does not start with its warden.
std::wstring GetSoftXpandFolder(model::SetupContext& ctx);

}  // namespace dovani::core

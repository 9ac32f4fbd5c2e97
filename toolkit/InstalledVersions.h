#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/SetupContext.h"

namespace dovani::toolkit {

// Whether the suite's database opens on this PC, closing the connection again. The database
// layer provides it; the detection only asks.
using DatabaseProbe = std::function<bool()>;

// Fills the four detected versions of the setup state anew and locks the engine choice to an
// engine found. With `CheckDatabase`, a selected engine whose service runs and on which the
// suite's database opens also makes the database files present.
void CheckInstalledVersions(model::SetupContext& ctx, bool CheckDatabase,
                            const DatabaseProbe& databaseOpens = {});

// "4.5" as a number; empty unless the text is digits with at most one decimal point between
// digits.
std::optional<double> ParseVersionNumber(const std::wstring& text);

}  // namespace dovani::toolkit

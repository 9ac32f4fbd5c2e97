#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "deployment/EnvironmentRegistration.h"
#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::core {

// One install step: decides by itself whether it has work, returns true when it has none or
// succeeded, and false after reporting its own failure.
struct InstallStep {
    const wchar_t* name;
    std::function<bool()> run;
};

using InstallChain = std::vector<InstallStep>;

// The installation's steps in their fixed order; the database steps use the window's connection,
// and `environment` is what the last step needs of the database side.
InstallChain StandardInstallChain(model::SetupContext& ctx, database::DatabaseContext& db,
                                  const toolkit::UpdateServer& server,
                                  const deployment::EnvironmentServices& environment);

// The install button, and the automatic continuation after a restart: tidies the selection,
// checks and creates the installation folder, locks the window, runs the chain until a step
// fails, announces completion and closes the window, and always gives the window back.
void SetupButtonClick(model::SetupContext& ctx, const InstallChain& chain);

// Runs the steps in order; false at the first that fails, and no later step is called. With a
// context, each step's start and outcome go into its support log and run record.
bool RunInstallChain(const InstallChain& chain, model::SetupContext* ctx = nullptr);

}  // namespace dovani::core

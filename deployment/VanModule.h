#pragma once

#include <string>

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::deployment {

// What the two VAN lists stand for: the package to fetch and how the step names its work.
struct VanChoice {
    std::wstring networkCode;  // the list text up to " (", e.g. "KICC"
    std::wstring package;      // e.g. "KICC_s.7z" with a security module, "KICC.7z" without
    std::wstring caption;  // the list text and the label, e.g. "KICC (한국정보통신) VAN 모듈"
    int securityIndex = 0;  // 0: no security module
};

VanChoice ReadVanChoice(const model::WindowModel& w);

// Installs the chosen payment network's module: its package unpacked into the system folder,
// the installation folder and a work folder; its controls registered, its registry files
// imported, its driver setups run; the files it put in the system folder listed in "VANList.ini"
// for the removal. Then any earlier keyboard security module goes and the chosen one is installed.
// True when done or not selected; false after one message.
bool InstallVANModule(model::SetupContext& ctx, const toolkit::UpdateServer& server);

}  // namespace dovani::deployment

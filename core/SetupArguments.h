#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dovani::core {

// The command line as the installer reads it. The switches below may stand anywhere and in any
// letter case; what is left keeps its order and its old meaning (the package folder, or
// "/uninstall" and the installation folder).
//   /SILENT            an unattended run: no window and no box; the run ends with an exit code
//   /OPTION=<9 chars>  the selection, in the form of the saved "SetupOption" record
//   /FOLDER=<folder>   the installation folder
//   /LOG=<file>        the support log goes to this file instead of the fixed log folder
struct SetupArguments {
    std::vector<std::wstring> plain;
    bool silent = false;
    std::optional<std::wstring> option;
    std::optional<std::wstring> folder;
    std::optional<std::wstring> logFile;
    // Why the command line is refused; empty when it is not.
    std::wstring error;
};

SetupArguments ReadSetupArguments(const std::vector<std::wstring>& arguments);

}  // namespace dovani::core

/*
 * Builds a simulated PC from a preset and bundles its members as the platform ports handed to the
 * logic.
 */
#include "platform/sim/SimPc.h"

namespace dovani::sim {

SimPc::SimPc(WindowsPreset preset) {
    ApplyPreset(*this, preset);
}

platform::Platform SimPc::Ports() {
    return platform::Platform{system, files,        registry,   dialogs,      pump,       processes,
                              http,   checkAndHold, shellLinks, comLibraries, profiles,   services,
                              sql,    fonts,        power,      windows,      &supportLog};
}

}  // namespace dovani::sim

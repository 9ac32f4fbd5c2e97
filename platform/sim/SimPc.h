#pragma once

#include "platform/Platform.h"
#include "platform/sim/OpenSslSignatureCheckAndHold.h"
#include "platform/sim/SimComLibraries.h"
#include "platform/sim/SimDialogs.h"
#include "platform/sim/SimFileSystem.h"
#include "platform/sim/SimFonts.h"
#include "platform/sim/SimHttp.h"
#include "platform/sim/SimMessagePump.h"
#include "platform/sim/SimPower.h"
#include "platform/sim/SimPresets.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/SimProfileFiles.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimServices.h"
#include "platform/sim/SimShellLinks.h"
#include "platform/sim/SimSqlServer.h"
#include "platform/sim/SimSupportLog.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimWindowsFinder.h"

namespace dovani::sim {

// A whole Windows PC in memory: one member per port. A test lays out what it needs on top of a
// preset, hands Ports() to the logic, then looks at the members. The members refer to each other
// (the last error lives in `system`), so a PC stays where it was built.
class SimPc {
  public:
    explicit SimPc(WindowsPreset preset);
    SimPc(const SimPc&) = delete;
    SimPc& operator=(const SimPc&) = delete;

    platform::Platform Ports();

    SimSystemInfo system;
    SimFileSystem files{system};
    SimRegistry registry{system};
    SimDialogs dialogs;
    SimMessagePump pump;
    SimProcesses processes{files, system};
    SimHttp http{files};
    OpenSslSignatureCheckAndHold checkAndHold{files};
    SimShellLinks shellLinks{files};
    SimComLibraries comLibraries{files, system};
    SimProfileFiles profiles{files, system};
    SimServices services;
    SimSqlServer sql;
    SimFonts fonts{files};
    SimPower power;
    SimWindowsFinder windows;
    SimSupportLog supportLog{files};
};

inline SimPc MakePc(WindowsPreset preset) {
    return SimPc(preset);
}

}  // namespace dovani::sim

#pragma once

#include "model/Messages.h"
#include "model/SetupLog.h"
#include "model/SetupState.h"
#include "model/WindowModel.h"
#include "platform/Platform.h"

namespace dovani::model {

// What an install step or toolkit operation sees of the running installer.
struct SetupContext {
    platform::Platform& os;
    SetupState& state;
    WindowModel& window;
    Messages& messages;
    // The support log of the run; a context without one (a test of a single operation) logs
    // nothing.
    SetupLog* log = nullptr;

    void Log(const std::wstring& line) const {
        if (log != nullptr) log->Write(line);
    }
};

}  // namespace dovani::model

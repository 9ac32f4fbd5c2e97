#pragma once

#include "model/Messages.h"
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
};

}  // namespace dovani::model

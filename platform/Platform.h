#pragma once

#include "platform/ComLibraries.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Fonts.h"
#include "platform/HttpClient.h"
#include "platform/MessagePump.h"
#include "platform/Power.h"
#include "platform/Processes.h"
#include "platform/ProfileFiles.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/ShellLinks.h"
#include "platform/SignatureCheckAndHold.h"
#include "platform/SqlClient.h"
#include "platform/SupportLog.h"
#include "platform/SystemInfo.h"
#include "platform/WindowsFinder.h"

namespace dovani::platform {

// Every port the logic may call, handed down from the composition root (the Win32 entry point
// or a test's simulated PC). The referenced objects outlive the logic that uses them.
struct Platform {
    SystemInfo& system;
    FileSystem& files;
    Registry& registry;
    Dialogs& dialogs;
    MessagePump& pump;
    Processes& processes;
    HttpClient& http;
    SignatureCheckAndHold& checkAndHold;
    ShellLinks& shellLinks;
    ComLibraries& comLibraries;
    ProfileFiles& profiles;
    Services& services;
    SqlClient& sql;
    Fonts& fonts;
    Power& power;
    WindowsFinder& windows;
    // Where the run's support log goes; a composition root without one (a test of a single
    // operation) runs without a log.
    SupportLog* supportLog = nullptr;
};

}  // namespace dovani::platform

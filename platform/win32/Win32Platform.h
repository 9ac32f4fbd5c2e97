/*
 * Gathers the Windows adapters into one object whose lifetime bounds them all, and Ports hands
 * them on together as a platform::Platform.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/win32/Win32ComLibraries.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Fonts.h"
#include "platform/win32/Win32HttpClient.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32Power.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32ProfileFiles.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32SignatureCheckAndHold.h"
#include "platform/win32/Win32SqlClient.h"
#include "platform/win32/Win32SupportLog.h"
#include "platform/win32/Win32SystemInfo.h"
#include "platform/win32/Win32WindowsFinder.h"

namespace dovani::win32 {

// Every real adapter, owned in one place by a composition root (the program, the benchmark).
struct Win32Platform {
    Win32SystemInfo system;
    Win32FileSystem files;
    Win32Registry registry;
    Win32Dialogs dialogs;
    Win32MessagePump pump;
    Win32Processes processes;
    // pump is declared above http, so it is already constructed when http keeps its reference to
    // it. Moving pump below http would hand http a member that is not yet built.
    Win32HttpClient http{pump};
    Win32SignatureCheckAndHold checkAndHold;
    Win32ShellLinks shellLinks;
    Win32ComLibraries comLibraries;
    Win32ProfileFiles profiles;
    Win32Services services;
    Win32SqlClient sql;
    Win32Fonts fonts;
    Win32Power power;
    Win32WindowsFinder windows;
    Win32SupportLog supportLog;

    // A new Platform is built on each call. The arguments must follow the order of
    // platform::Platform's fields. supportLog is passed by address, so this struct must outlive
    // any Platform that still uses it.
    platform::Platform Ports() {
        return {system, files,        registry,   dialogs,      pump,       processes,
                http,   checkAndHold, shellLinks, comLibraries, profiles,   services,
                sql,    fonts,        power,      windows,      &supportLog};
    }
};

}  // namespace dovani::win32

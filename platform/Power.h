#pragma once

namespace dovani::platform {

// Restarting Windows from the installer's own process.
class Power {
  public:
    virtual ~Power() = default;

    // Enables SeShutdownPrivilege in the process's token; false when the system refuses.
    virtual bool EnableShutdownPrivilege() = 0;
    // ExitWindowsEx(EWX_REBOOT) with reason 0; the restart proceeds while the program ends.
    // Under Wine the request is counted in HKCU\Software\Wine\DovaniPOS "RestartRequests"
    // instead: a restart there would end the prefix's programs in the middle of the run.
    virtual bool Reboot() = 0;
};

}  // namespace dovani::platform

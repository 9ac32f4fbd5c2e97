#pragma once

#include <string>

namespace dovani::model {

// The state of one setup run, in the window's declaration order. Strings start empty, numbers and
// flags at 0 and false; every folder ends in a backslash.
struct SetupState {
    double DotNetFxVersion = 0;
    double InstallerVersion = 0;
    double PowerShellVersion = 0;
    double SQLVersion = 0;
    std::wstring SevenZipSetupFile;
    int WindowsMajorVersion = 0;
    int WindowsMinorVersion = 0;
    bool WindowsServer = false;
    bool Windows64bit = false;
    bool WindowsEmbedded = false;
    bool UninstallMode = false;
    // Started with /SILENT: no window, no box; the run ends with an exit code.
    bool Unattended = false;
    std::wstring SourceFolder;
    std::wstring ProgramInstalledFolder;
    std::wstring UninstallFolder;
    std::wstring WindowsFolder;
    std::wstring SystemFolder;
    std::wstring ProgramFilesFolder;
    std::wstring SoftXpandFolder;
};

}  // namespace dovani::model

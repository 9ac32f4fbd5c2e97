#pragma once

#include <array>

// Names shared by the whole suite.
namespace dovani::model {

inline constexpr const wchar_t* ApplicationTitle = L"DovaniMart Setup";
inline constexpr const wchar_t* ProductKey = L"Shop";
inline constexpr const wchar_t* ProductDisplayName = L"도바니 전문점";
inline constexpr const wchar_t* SetupCaptionFormat = L"DovaniPOS %s Setup";
inline constexpr const wchar_t* SetupPackageFormat = L"%sSetup.exe";
inline constexpr const wchar_t* ProductRegistryKey = L"SOFTWARE\\DovaniPOS\\DovaniShop";
inline constexpr const wchar_t* RunOnceRegistryKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr const wchar_t* UninstallRegistryParent =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const wchar_t* UninstallRegistryKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DovaniShop";
// Where the payment module lists the files it put in the system folder, for their removal.
inline constexpr const wchar_t* VanListFile = L"VANList.ini";
inline constexpr const wchar_t* DatabaseName = L"DovaniShop";
inline constexpr const wchar_t* CommonPackagePath = L"/FTP/Update/Common/Setup/";
inline constexpr const wchar_t* ProductPackagePathFormat = L"/FTP/Update/%s/Setup/";

struct ProgramEntry {
    const wchar_t* fileName;
    const wchar_t* displayName;
};

// The suite's programs; each table's first entry is the program its shortcut starts. Row
// positions are stored and tested by index, so their order never changes.
inline constexpr std::array<ProgramEntry, 1> BackOfficePrograms = {{
    {L"DovaniShop.exe", L"도바니 전문점 관리"},
}};

inline constexpr std::array<ProgramEntry, 2> PosPrograms = {{
    {L"DovoRAR.exe", L"도바니 전문점 POS"},
    {L"Demon.exe", L"도바니 전문점 POS Demon"},
}};

struct PostInstallRun {
    const wchar_t* program;
    const wchar_t* parameters;
};

// Run from the installation folder after installation when the group was selected: either
// program, back-office program, POS program, database engine.
inline constexpr std::array<PostInstallRun, 4> PostInstallRuns = {{
    {L"Updater.exe", L""},
    {L"", L""},
    {L"", L""},
    {L"", L""},
}};

struct WindowEntry {
    const wchar_t* title;
    const wchar_t* className;
};

// Windows of running suite programs.
inline constexpr std::array<WindowEntry, 2> SuiteWindows = {{
    {L"PosMainForm", L"TMain_F"},
    {L"DovaniShop", L"TfrmMain"},
}};

}  // namespace dovani::model

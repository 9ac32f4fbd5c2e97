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
inline constexpr const wchar_t* DatabaseName = L"DovaniShop";
inline constexpr const wchar_t* CommonPackagePath = L"/FTP/Update/Common/Setup/";
inline constexpr const wchar_t* ProductPackagePathFormat = L"/FTP/Update/%s/Setup/";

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

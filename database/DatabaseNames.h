#pragma once

// The fixed names the installer uses on SQL Server.
namespace dovani::database {

inline constexpr const wchar_t* SuiteDatabase = L"DovaniShop";
inline constexpr const wchar_t* SystemDatabase = L"master";
inline constexpr const wchar_t* AdministratorLogin = L"sa";

}  // namespace dovani::database

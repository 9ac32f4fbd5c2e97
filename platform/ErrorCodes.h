#pragma once

#include <cstdint>

// The Windows error codes the installer itself leaves as the last error, or that the simulated PC
// leaves where Windows would. The numbers are Windows' own (winerror.h): the steps turn a code into
// the system's text for the user, so a code must mean on the simulated PC what it means on
// Windows. The real adapters use the system's names for the same numbers.
namespace dovani::platform::err {

inline constexpr std::uint32_t Success = 0;                  // ERROR_SUCCESS
inline constexpr std::uint32_t FileNotFound = 2;             // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t PathNotFound = 3;             // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t AccessDenied = 5;             // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t SharingViolation = 32;        // ERROR_SHARING_VIOLATION
inline constexpr std::uint32_t UnexpectedNetworkError = 59;  // ERROR_UNEXP_NET_ERR
inline constexpr std::uint32_t FileExists = 80;              // ERROR_FILE_EXISTS
inline constexpr std::uint32_t InvalidParameter = 87;        // ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t InvalidName = 123;            // ERROR_INVALID_NAME
inline constexpr std::uint32_t ModuleNotFound = 126;         // ERROR_MOD_NOT_FOUND
inline constexpr std::uint32_t ProcNotFound = 127;           // ERROR_PROC_NOT_FOUND
inline constexpr std::uint32_t DirNotEmpty = 145;            // ERROR_DIR_NOT_EMPTY
inline constexpr std::uint32_t AlreadyExists = 183;          // ERROR_ALREADY_EXISTS
inline constexpr std::uint32_t BadExeFormat = 193;           // ERROR_BAD_EXE_FORMAT
inline constexpr std::uint32_t Directory = 267;              // ERROR_DIRECTORY
inline constexpr std::uint32_t ResourceTypeNotFound = 1813;  // ERROR_RESOURCE_TYPE_NOT_FOUND

}  // namespace dovani::platform::err

/*
 * Names the Windows error codes that the simulated PC stores as its last error, so simulation code
 * and tests can compare against them by name. Success is zero, so a code tests false exactly when
 * nothing failed.
 */
#pragma once

#include <cstdint>

// The Windows error codes the simulated PC leaves as its last error.
namespace dovani::sim::err {
inline constexpr std::uint32_t Success = 0;
inline constexpr std::uint32_t FileNotFound = 2;
inline constexpr std::uint32_t PathNotFound = 3;
inline constexpr std::uint32_t AccessDenied = 5;
inline constexpr std::uint32_t SharingViolation = 32;
inline constexpr std::uint32_t UnexpectedNetworkError = 59;
inline constexpr std::uint32_t FileExists = 80;
inline constexpr std::uint32_t InvalidParameter = 87;
inline constexpr std::uint32_t InvalidName = 123;
inline constexpr std::uint32_t DirNotEmpty = 145;
inline constexpr std::uint32_t AlreadyExists = 183;
inline constexpr std::uint32_t Directory = 267;
inline constexpr std::uint32_t ResourceTypeNotFound = 1813;
}  // namespace dovani::sim::err

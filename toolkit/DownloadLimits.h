#pragma once

#include <cstdint>

// How patiently the download talks to the update server, shared by the files and their index.
namespace dovani::toolkit::download {

inline constexpr unsigned ConnectTimeout = 1000;
inline constexpr unsigned HeadReadTimeout = 1000;
inline constexpr unsigned GetReadTimeout = 1200000;
inline constexpr int Attempts = 3;
// A fetch lands under this suffix and takes the real name only once checked.
inline constexpr const wchar_t* PartSuffix = L".download";

}  // namespace dovani::toolkit::download

#pragma once

#include <string>

#include "platform/FileSystem.h"

namespace dovani::toolkit {

// "0001.02.03.4": major with at least four digits, minor and release with two, build as it is;
// empty when the file is missing or has no version resource.
std::wstring GetFileVersionString(platform::FileSystem& files, const std::wstring& fileName);

// "4.5"; empty when the file is missing; "65535.65535" when it has no version resource.
std::wstring GetFileMajorMinorVersion(platform::FileSystem& files, const std::wstring& fileName);

}  // namespace dovani::toolkit

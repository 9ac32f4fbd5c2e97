#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::toolkit {

// The unpacker every step fetches next to its archives.
inline constexpr const wchar_t* SevenZipProgram = L"7za.exe";

// Unpacks an archive into a folder with the unpacker in SourceFolder, overwriting without asking,
// hidden, and waits for it to end. True when the unpacker started; what it did inside is not
// judged here (the caller looks at the files). `archive` is a full path.
bool UnpackArchive(model::SetupContext& ctx, const std::wstring& destFolder,
                   const std::wstring& archive);

}  // namespace dovani::toolkit

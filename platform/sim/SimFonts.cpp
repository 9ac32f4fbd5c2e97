/*
 * Adds a font only when its file exists, looking up bare names under systemFontsFolder.
 */
#include "platform/sim/SimFonts.h"

namespace dovani::sim {

bool SimFonts::AddFontResource(const std::wstring& file) {
    const bool bare = file.find_first_of(L"\\/:") == std::wstring::npos;
    if (!files_.FileExists(bare ? systemFontsFolder + file : file)) return false;
    added.push_back(file);
    return true;
}

}  // namespace dovani::sim

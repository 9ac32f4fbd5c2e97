#pragma once

#include <string>

namespace dovani::platform {

// The system's font table.
class Fonts {
  public:
    virtual ~Fonts() = default;

    // The shell's fonts folder (CSIDL_FONTS) as the shell gives it; empty when it gives none.
    virtual std::wstring FontsFolder() = 0;
    // AddFontResourceW: a bare file name is looked up in the fonts folder. True when the system
    // added at least one font from the file.
    virtual bool AddFontResource(const std::wstring& file) = 0;
    // Tells every top-level window that the fonts changed (WM_FONTCHANGE), without waiting.
    virtual void BroadcastFontChange() = 0;
};

}  // namespace dovani::platform

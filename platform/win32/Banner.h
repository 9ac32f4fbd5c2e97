#pragma once

#include <string>

#include "platform/win32/Gdi.h"

namespace dovani::win32 {

// The picture at the top of the window: the "BANNER" bitmap resource (a plain colour when the
// program has none) with the product's name written on it in the given face.
Bitmap MakeBanner(HINSTANCE instance, const std::wstring& face, int width, int height);

}  // namespace dovani::win32

#pragma once

#include <map>
#include <string>

#include "platform/win32/Handles.h"

namespace dovani::win32 {

template <typename T>
struct GdiObjectTraits {
    using Value = T;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::DeleteObject(v); }
};

struct MemoryDcTraits {
    using Value = HDC;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::DeleteDC(v); }
};

struct WindowTraits {
    using Value = HWND;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::DestroyWindow(v); }
};

using Font = UniqueResource<GdiObjectTraits<HFONT>>;
using Brush = UniqueResource<GdiObjectTraits<HBRUSH>>;
using Bitmap = UniqueResource<GdiObjectTraits<HBITMAP>>;
using MemoryDc = UniqueResource<MemoryDcTraits>;
using Window = UniqueResource<WindowTraits>;

// A device context borrowed from a window (GetDC) and handed back on every path.
class WindowDc {
  public:
    explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    HDC Get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

// Selects an object into a device context for the guard's life.
class Selection {
  public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { ::SelectObject(dc_, previous_); }

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

// One solid brush per colour, kept for the window's life (WM_CTLCOLOR* answers must outlive
// the message).
class BrushCache {
  public:
    HBRUSH Get(COLORREF colour) {
        auto it = brushes_.find(colour);
        if (it == brushes_.end())
            it = brushes_.emplace(colour, Brush(::CreateSolidBrush(colour))).first;
        return it->second.Get();
    }

  private:
    std::map<COLORREF, Brush> brushes_;
};

// The window's fonts: one face and weight, one font per height. A negative height is the
// character height in pixels, a positive one the cell height.
class FontCache {
  public:
    FontCache(std::wstring face, bool bold) : face_(std::move(face)), bold_(bold) {}
    HFONT Get(int height);
    const std::wstring& Face() const { return face_; }

  private:
    std::wstring face_;
    bool bold_;
    std::map<int, Font> fonts_;
};

// The preferred face when the system has it in the Korean character set, otherwise the first
// Korean face from a list of common ones, otherwise the preferred name as it is.
std::wstring KoreanFontFace(const std::wstring& preferred);

}  // namespace dovani::win32

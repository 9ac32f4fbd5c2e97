/*
 * Builds the window's banner bitmap. LoadOrPaint either takes the BANNER bitmap resource at the
 * requested size or paints a plain blue bitmap. MakeBanner selects that bitmap into a memory DC
 * and writes the title twice, a dark copy offset as a shadow under a white one, then a smaller
 * subtitle. The bitmap is returned owned, and the DC and selection guards release everything else
 * on return.
 */
#include "platform/win32/Banner.h"

namespace dovani::win32 {

namespace {

constexpr COLORREF kPlainBanner = RGB(10, 116, 222);

Bitmap LoadOrPaint(HINSTANCE instance, HDC dc, int width, int height) {
    Bitmap picture(static_cast<HBITMAP>(
        ::LoadImageW(instance, L"BANNER", IMAGE_BITMAP, width, height, LR_CREATEDIBSECTION)));
    // A loaded resource is used as is; painting happens only in the fallback.
    if (picture) return picture;
    WindowDc screen(nullptr);
    // Made compatible with the screen DC rather than the memory DC, because a bitmap compatible
    // with a fresh memory DC would be monochrome.
    picture.Reset(::CreateCompatibleBitmap(screen.Get(), width, height));
    // The guard restores the DC's previous bitmap when LoadOrPaint returns, leaving the bitmap
    // free for MakeBanner to select again.
    Selection selected(dc, picture.Get());
    Brush plain(::CreateSolidBrush(kPlainBanner));
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, plain.Get());
    return picture;
}

void Write(HDC dc, const std::wstring& face, int height, bool bold, RECT box, const wchar_t* text) {
    LOGFONTW lf{};
    // A negative height asks the font mapper for that character height in pixels.
    lf.lfHeight = -height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = HANGEUL_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    // Copies at most LF_FACESIZE - 1 characters into the zeroed LOGFONTW, so the face name stays
    // null-terminated and a longer name is cut short.
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    Font font(::CreateFontIndirectW(&lf));
    Selection selected(dc, font.Get());
    ::DrawTextW(dc, text, -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

Bitmap MakeBanner(HINSTANCE instance, const std::wstring& face, int width, int height) {
    WindowDc screen(nullptr);
    MemoryDc dc(::CreateCompatibleDC(screen.Get()));
    Bitmap picture = LoadOrPaint(instance, dc.Get(), width, height);
    Selection selected(dc.Get(), picture.Get());
    ::SetBkMode(dc.Get(), TRANSPARENT);
    ::SetTextColor(dc.Get(), RGB(0, 45, 110));
    // The dark shadow goes down first at (32,20), two pixels right and below the white text at
    // (30,18), so the white text lands on top of it.
    Write(dc.Get(), face, 40, true, {32, 20, width, 70}, L"도바니 전문점");
    ::SetTextColor(dc.Get(), RGB(255, 255, 255));
    Write(dc.Get(), face, 40, true, {30, 18, width, 68}, L"도바니 전문점");
    Write(dc.Get(), face, 14, true, {34, 70, width, 90}, L"DovaniPOS Shop Setup");
    return picture;
}

}  // namespace dovani::win32

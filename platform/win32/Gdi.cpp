/*
 * Creates fonts and chooses a Korean font face. FontCache makes one font per height the first time
 * that height is asked for and keeps it in a map for every later call. KoreanFontFace asks the
 * screen DC whether a face exists in the Korean character set. It tries the preferred face first
 * and then a fixed list of common ones.
 */
#include "platform/win32/Gdi.h"

#include <array>

namespace dovani::win32 {

HFONT FontCache::Get(int height) {
    auto it = fonts_.find(height);
    // A repeated height returns the same handle, which the cache owns; callers must not delete it.
    if (it != fonts_.end()) return it->second.Get();
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = bold_ ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = HANGEUL_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    face_.copy(lf.lfFaceName, LF_FACESIZE - 1);
    // The font is stored even when creation returns null, so later calls for that height return
    // null without trying again.
    return fonts_.emplace(height, Font(::CreateFontIndirectW(&lf))).first->second.Get();
}

namespace {

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration at the first face found, since only existence matters.
    return 0;
}

bool HasKoreanFace(HDC dc, const std::wstring& face) {
    LOGFONTW lf{};
    lf.lfCharSet = HANGEUL_CHARSET;
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    ::EnumFontFamiliesExW(dc, &lf, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

}  // namespace

std::wstring KoreanFontFace(const std::wstring& preferred) {
    // Korean Windows has Dotum; other systems (Wine with the Nanum fonts) have one of the others.
    static constexpr std::array kFallbacks{
        L"Dotum", L"굴림", L"Gulim", L"NanumGothic", L"나눔고딕", L"맑은 고딕", L"Malgun Gothic"};
    WindowDc screen(nullptr);
    // The preferred face wins whenever the system has it in the Korean character set.
    if (HasKoreanFace(screen.Get(), preferred)) return preferred;
    for (const wchar_t* face : kFallbacks) {
        if (HasKoreanFace(screen.Get(), face)) return face;
    }
    // When no face is found, the preferred name is returned unchanged and font mapping picks a
    // substitute.
    return preferred;
}

}  // namespace dovani::win32

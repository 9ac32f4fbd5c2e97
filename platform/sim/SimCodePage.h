#pragma once

#include <string>

namespace dovani::sim {

// WideCharToMultiByte / MultiByteToWideChar for a Windows code page (949, 1252, ...), done with
// iconv. A character the code page cannot hold becomes "?", as Windows' default character.
std::string EncodeCodePage(unsigned codePage, const std::wstring& text);
std::wstring DecodeCodePage(unsigned codePage, const std::string& bytes);
bool IsCodePageLeadByte(unsigned codePage, unsigned char byte);

}  // namespace dovani::sim

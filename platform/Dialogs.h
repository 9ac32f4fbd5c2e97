#pragma once

#include <optional>
#include <string>

namespace dovani::platform {

// MessageBoxW flags and results the installer uses.
namespace mb {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr int IdOk = 1;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
}  // namespace mb

// Modal boxes owned by the main window.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual int MessageBox(const std::wstring& text, const std::wstring& caption,
                           unsigned flags) = 0;
    // The shell's folder browser; empty when the user cancels.
    virtual std::optional<std::wstring> BrowseForFolder(const std::wstring& title,
                                                        const std::wstring& initialFolder) = 0;
};

}  // namespace dovani::platform

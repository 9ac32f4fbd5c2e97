#pragma once

#include <stdexcept>
#include <string>

namespace dovani::platform {

// A platform failure that no step catches (a registry write the system refuses, a failed COM
// registration). The installation driver shows its text in the application's default error box.
class PlatformError : public std::runtime_error {
  public:
    explicit PlatformError(std::wstring text)
        : std::runtime_error("platform error"), text_(std::move(text)) {}
    const std::wstring& Text() const noexcept { return text_; }

  private:
    std::wstring text_;
};

}  // namespace dovani::platform

#pragma once

#include <string>
#include <vector>

#include "platform/Fonts.h"
#include "platform/sim/SimFileSystem.h"

namespace dovani::sim {

// The font table of the simulated PC: a font file is added when it exists (a bare name in the
// fonts folder), and every addition and broadcast is recorded.
class SimFonts final : public platform::Fonts {
  public:
    explicit SimFonts(SimFileSystem& files) : files_(files) {}

    std::wstring FontsFolder() override { return fontsFolder; }
    bool AddFontResource(const std::wstring& file) override;
    void BroadcastFontChange() override { ++broadcasts; }

    // What the shell reports, and where the system itself looks up a bare font name.
    std::wstring fontsFolder = L"C:\\Windows\\Fonts";
    std::wstring systemFontsFolder = L"C:\\Windows\\Fonts\\";
    std::vector<std::wstring> added;  // the names the system accepted, in order
    int broadcasts = 0;

  private:
    SimFileSystem& files_;
};

}  // namespace dovani::sim

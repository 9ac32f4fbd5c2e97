#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/SetupMain.h"
#include "platform/sim/SimPc.h"

namespace dovani::test {

// The title of every box the installer shows.
inline const std::wstring kCaption = L"DovaniPOS Shop Setup";

// Fails the running test for every box that went wrong and for every expected box or folder
// browser answer that was never used.
void ExpectScriptDone(const sim::SimDialogs& dialogs);

// The installer's window on a simulated PC, whose boxes must carry the installer's caption.
struct Installer {
    explicit Installer(sim::SimPc& pc) : ports(pc.Ports()), form(ports) {
        pc.dialogs.RequireCaption(kCaption);
    }

    platform::Platform ports;
    core::TSetupMainForm form;
};

// A Korean 32-bit Windows 7 PC with the installer's window on it; the box script is checked at
// the end of every test.
class SimPcTest : public ::testing::Test {
  protected:
    explicit SimPcTest(sim::WindowsPreset preset = sim::WindowsPreset::Win7x86)
        : pc_(preset), installer_(pc_) {}
    void TearDown() override { ExpectScriptDone(pc_.dialogs); }

    core::TSetupMainForm& Form() { return installer_.form; }
    model::SetupState& State() { return installer_.form.State(); }

    sim::SimPc pc_;
    Installer installer_;
};

}  // namespace dovani::test

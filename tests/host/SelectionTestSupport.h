#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SetupConst.h"
#include "core/SetupMain.h"
#include "platform/sim/SimPc.h"

namespace dovani::testing {

// A simulated PC with the installer's window on it, its lists filled as the start-up leaves them
// (no VAN, no security module, SQL Server 2000) and the window's events wired. No start-up step
// has run, so each test lays out only what it needs.
struct InstallerOnPc {
    explicit InstallerOnPc(sim::WindowsPreset preset = sim::WindowsPreset::Win7x86) : pc(preset) {
        auto& w = form.Window();
        w.SetItems(model::VANModuleComboBox, {core::VANNames.begin(), core::VANNames.end()});
        w.SetItems(model::VANSecurityModuleComboBox,
                   {core::VANSecurityModuleNames.begin(), core::VANSecurityModuleNames.end()});
        w.SetItemIndex(model::VANSecurityModuleComboBox, 0);
        w.SetItems(model::SQLEngineComboBox,
                   {core::SQLEngineNames.begin(), core::SQLEngineNames.end()});
        w.SetItemIndex(model::SQLEngineComboBox, 2);
        form.State().WindowsMajorVersion = preset == sim::WindowsPreset::XpSp2 ? 5 : 6;
    }

    // Every box the test expected was shown, and no other.
    void ExpectDialogsDone() const {
        EXPECT_THAT(pc.dialogs.Problems(), ::testing::IsEmpty());
        EXPECT_EQ(pc.dialogs.Pending(), 0u);
    }

    // A box made present, as the detection does: found at start, not installed again. The tick
    // comes last and runs the rules.
    void MakePresent(model::ControlId box) {
        window().SetEnabled(box, false);
        window().SetChecked(box, true);
    }

    model::WindowModel& window() { return form.Window(); }
    model::SetupContext& ctx() { return form.Context(); }
    const model::Control& operator[](model::ControlId id) { return form.Window()[id]; }

    sim::SimPc pc;
    platform::Platform ports = pc.Ports();
    core::TSetupMainForm form{ports};
};

}  // namespace dovani::testing

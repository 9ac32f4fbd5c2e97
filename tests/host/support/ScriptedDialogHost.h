#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "model/DBConfigWindow.h"

namespace dovani::test {

// Shows a dialog to a simulated user: the script acts on the open dialog the way a person at
// the window would, and the dialog must have ended when the script is done.
class ScriptedDialogHost final : public model::ModalDialogHost {
  public:
    std::function<void(model::DBConfigWindow&)> user;
    int shown = 0;

    void ShowModal(model::DBConfigWindow& dialog) override {
        ++shown;
        dialog.Shown();
        if (user) user(dialog);
        EXPECT_TRUE(dialog.Ended()) << "the dialog is still open after the user's script";
    }
};

}  // namespace dovani::test

/*
 * Builds the caption shared by every message box, shows information, error and yes/no boxes
 * through the given dialogs, and sets the progress line on the main window.
 */
#include "model/Messages.h"

#include "model/SetupCommonConst.h"
#include "model/Text.h"

namespace dovani::model {

std::wstring SetupCaption() {
    return Format(SetupCaptionFormat, {ProductKey});
}

void Messages::ShowInformation(const std::wstring& text) {
    dialogs_.MessageBox(text, SetupCaption(), platform::mb::Ok | platform::mb::IconInformation);
}

void Messages::ShowError(const std::wstring& text) {
    dialogs_.MessageBox(text, SetupCaption(), platform::mb::Ok | platform::mb::IconError);
}

bool Messages::ShowConfirmation(const std::wstring& text) {
    // Only a Yes answer confirms; any other result, such as a closed box, gives false.
    return dialogs_.MessageBox(text, SetupCaption(),
                               platform::mb::YesNo | platform::mb::IconQuestion) ==
           platform::mb::IdYes;
}

void Messages::ShowProgress(const std::wstring& text) {
    window_.SetCaption(ProgressLabel, text);
    window_.RepaintNow(ProgressLabel);
}

}  // namespace dovani::model

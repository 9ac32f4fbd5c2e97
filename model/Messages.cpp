#include "model/Messages.h"

#include "core/SetupCommonConst.h"
#include "model/Text.h"

namespace dovani::model {

std::wstring SetupCaption() { return Format(core::SetupCaptionFormat, {core::ProductKey}); }

void Messages::ShowInformation(const std::wstring& text) {
    dialogs_.MessageBox(text, SetupCaption(), platform::mb::Ok | platform::mb::IconInformation);
}

void Messages::ShowError(const std::wstring& text) {
    dialogs_.MessageBox(text, SetupCaption(), platform::mb::Ok | platform::mb::IconError);
}

bool Messages::ShowConfirmation(const std::wstring& text) {
    return dialogs_.MessageBox(text, SetupCaption(), platform::mb::YesNo | platform::mb::IconQuestion) ==
           platform::mb::IdYes;
}

void Messages::ShowProgress(const std::wstring& text) {
    window_.SetCaption(core::ProgressLabel, text);
    window_.RepaintNow(core::ProgressLabel);
}

}  // namespace dovani::model

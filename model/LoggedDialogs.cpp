/*
 * Wraps the real dialogs so that each message box is logged with its kind and its answer. In an
 * unattended run it answers boxes itself and cancels the folder browser.
 */
#include "model/LoggedDialogs.h"

namespace dovani::model {

namespace {

std::wstring Kind(unsigned flags) {
    // A yes/no box counts as a question even when it carries an error icon, because this test
    // comes first.
    if ((flags & platform::mb::YesNo) != 0) return L"질문";
    if ((flags & platform::mb::IconError) != 0) return L"오류";
    return L"알림";
}

std::wstring AnswerName(int answer) {
    switch (answer) {
        case platform::mb::IdYes:
            return L"예";
        case platform::mb::IdNo:
            return L"아니요";
        case platform::mb::IdOk:
            return L"확인";
        default:
            // Any other result, such as a box closed without a button, is logged with its raw
            // number.
            return L"닫힘 (" + std::to_wstring(answer) + L")";
    }
}

}  // namespace

int LoggedDialogs::MessageBox(const std::wstring& text, const std::wstring& caption,
                              unsigned flags) {
    const bool question = (flags & platform::mb::YesNo) != 0;
    if (unattended_) {
        // Unattended, a question answers No and a notice answers OK, the same values a shown box
        // returns, so callers need no separate unattended branch.
        const int answer = question ? platform::mb::IdNo : platform::mb::IdOk;
        log_.Write(L"메시지(" + Kind(flags) + L", 무인 설치로 표시 안 함): " + text);
        if (question) log_.Write(L"  답: " + AnswerName(answer) + L" (무인 설치)");
        return answer;
    }
    log_.Write(L"메시지(" + Kind(flags) + L"): " + text);
    const int answer = shown_.MessageBox(text, caption, flags);
    log_.Write(L"  답: " + AnswerName(answer));
    return answer;
}

std::optional<std::wstring> LoggedDialogs::BrowseForFolder(const std::wstring& title,
                                                           const std::wstring& initialFolder) {
    if (unattended_) return std::nullopt;
    return shown_.BrowseForFolder(title, initialFolder);
}

}  // namespace dovani::model

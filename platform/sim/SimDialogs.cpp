/*
 * Plays the scripted user. MessageBox takes the next ExpectedBox and checks the box's caption,
 * text and flags against it. It then answers with the scripted button and runs the script's
 * whileShown action. BrowseForFolder hands out the next scripted folder. A mismatch or an
 * unexpected call adds a readable line to problems_ and does not stop the run. Every box and every
 * browse is recorded in the order it happened.
 */
#include "platform/sim/SimDialogs.h"

#include <cwchar>

namespace dovani::sim {

namespace {

namespace mb = platform::mb;

std::wstring Describe(const std::wstring& text, unsigned flags) {
    wchar_t prefix[24];
    // Flags print in hex with at least two digits, so 0x4 shows as "[flags 0x04] ". Even eight hex
    // digits fit in the 24 characters.
    std::swprintf(prefix, 24, L"[flags 0x%02X] ", flags);
    return prefix + text;
}

}  // namespace

void SimDialogs::ExpectInformation(const std::wstring& text) {
    Expect({text, mb::Ok | mb::IconInformation, mb::IdOk});
}

void SimDialogs::ExpectError(const std::wstring& text) {
    Expect({text, mb::Ok | mb::IconError, mb::IdOk});
}

void SimDialogs::ExpectConfirmation(const std::wstring& text, bool yes,
                                    std::function<void()> whileShown) {
    // whileShown runs before the scripted answer is returned.
    Expect({text, mb::YesNo | mb::IconQuestion, yes ? mb::IdYes : mb::IdNo, std::move(whileShown)});
}

void SimDialogs::CheckAgainst(const ExpectedBox& expected, const ShownBox& shown) {
    if (expected.text != shown.text || expected.flags != shown.flags) {
        problems_.push_back(L"expected box " + Describe(expected.text, expected.flags) +
                            L"\n     but got " + Describe(shown.text, shown.flags));
    }
}

int SimDialogs::MessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags) {
    ShownBox shown{text, caption, flags, 0};
    // Starts as the caption every box must carry. An expected box's own caption replaces it for
    // that box only.
    std::optional<std::wstring> required = caption_;
    auto checkCaption = [&] {
        if (required && caption != *required) {
            problems_.push_back(L"box captioned \"" + caption + L"\" instead of \"" + *required +
                                L"\": " + text);
        }
    };
    if (expected_.empty()) {
        checkCaption();
        problems_.push_back(L"unexpected box " + Describe(text, flags));
        // The low four bits of flags hold the button set. An unexpected question is answered No,
        // and any other box OK.
        shown.answer = (flags & 0xF) == mb::YesNo ? mb::IdNo : mb::IdOk;
    } else {
        ExpectedBox expected = std::move(expected_.front());
        expected_.pop_front();
        if (expected.caption) required = expected.caption;
        checkCaption();
        // The answer comes from the script even when the box did not match it.
        CheckAgainst(expected, shown);
        shown.answer = expected.answer;
        // Runs before MessageBox returns, so the code that showed the box sees its effects.
        if (expected.whileShown) expected.whileShown();
    }
    shown_.push_back(shown);
    return shown.answer;
}

std::optional<std::wstring> SimDialogs::BrowseForFolder(const std::wstring& title,
                                                        const std::wstring& initialFolder) {
    browsed_.push_back({title, initialFolder});
    if (browseAnswers_.empty()) {
        problems_.push_back(L"unexpected folder browser: " + title);
        return {};
    }
    auto answer = std::move(browseAnswers_.front());
    browseAnswers_.pop_front();
    return answer;
}

}  // namespace dovani::sim

#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace dovani::sim {

// A message box a test expects next, with the button the simulated user presses.
struct ExpectedBox {
    std::wstring text;
    unsigned flags = 0;
    int answer = platform::mb::IdOk;
    // What the user does while the box is open (closes the program that holds a file, ...).
    std::function<void()> whileShown{};
    // The title this box carries instead of the one every box must carry (a dialog's own boxes).
    std::optional<std::wstring> caption{};
};

struct ShownBox {
    std::wstring text;
    std::wstring caption;
    unsigned flags = 0;
    int answer = 0;
};

struct FolderBrowse {
    std::wstring title;
    std::wstring initialFolder;
};

// The user in front of the simulated PC: answers message boxes and the folder browser from a
// script the test writes beforehand. A box that differs from the next expected one, or any box
// when none is expected, is recorded as a problem; the test checks Problems() and Pending() at
// its end. An unexpected box is answered OK, or No when it asks a question.
class SimDialogs final : public platform::Dialogs {
  public:
    void Expect(ExpectedBox box) { expected_.push_back(std::move(box)); }
    void ExpectInformation(const std::wstring& text);
    void ExpectError(const std::wstring& text);
    void ExpectConfirmation(const std::wstring& text, bool yes,
                            std::function<void()> whileShown = {});
    // Every box must carry this caption.
    void RequireCaption(std::wstring caption) { caption_ = std::move(caption); }
    // The next folder browser returns this folder; empty: the user cancels.
    void ExpectBrowse(std::optional<std::wstring> folder) {
        browseAnswers_.push_back(std::move(folder));
    }

    const std::vector<ShownBox>& Shown() const { return shown_; }
    const std::vector<FolderBrowse>& Browsed() const { return browsed_; }
    const std::vector<std::wstring>& Problems() const { return problems_; }
    // Expected boxes and browser answers that were never used.
    std::size_t Pending() const { return expected_.size() + browseAnswers_.size(); }

    int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags) override;
    std::optional<std::wstring> BrowseForFolder(const std::wstring& title,
                                                const std::wstring& initialFolder) override;

  private:
    void CheckAgainst(const ExpectedBox& expected, const ShownBox& shown);

    std::deque<ExpectedBox> expected_;
    std::deque<std::optional<std::wstring>> browseAnswers_;
    std::optional<std::wstring> caption_;
    std::vector<ShownBox> shown_;
    std::vector<FolderBrowse> browsed_;
    std::vector<std::wstring> problems_;
};

}  // namespace dovani::sim

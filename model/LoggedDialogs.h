#pragma once

#include <optional>
#include <string>

#include "model/SetupLog.h"
#include "platform/Dialogs.h"

namespace dovani::model {

// The message boxes as the run shows them: each box goes into the support log with the answer it
// got. In an unattended run no box is shown at all: a notice is only logged, and a question takes
// "아니요", which in this installer always stops rather than risks (another folder than the
// earlier installation's, a program holding a file, a warning to ignore); the folder browser
// is cancelled.
class LoggedDialogs final : public platform::Dialogs {
  public:
    LoggedDialogs(platform::Dialogs& shown, SetupLog& log) : shown_(shown), log_(log) {}

    void SetUnattended(bool unattended) { unattended_ = unattended; }
    bool Unattended() const { return unattended_; }

    int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags) override;
    std::optional<std::wstring> BrowseForFolder(const std::wstring& title,
                                                const std::wstring& initialFolder) override;

  private:
    platform::Dialogs& shown_;
    SetupLog& log_;
    bool unattended_ = false;
};

}  // namespace dovani::model

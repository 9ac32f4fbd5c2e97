#pragma once

#include <string>

#include "database/DatabaseCredentials.h"
#include "database/SqlConnection.h"
#include "model/DBConfigWindow.h"
#include "model/SetupContext.h"

namespace dovani::database {

// The database settings dialog: asks for the database server and the database name the suite's
// programs shall use, and tries them with the suite's login on a connection of its own before it
// takes them. The caller sets DBIP and DBName, shows it, and after OK reads them back.
class TSetupDBConfigForm final : private model::DBConfigEvents {
  public:
    static constexpr unsigned ConnectionTimeoutSeconds = 2;

    TSetupDBConfigForm(model::SetupContext& ctx, const DatabaseCredentials& credentials);
    TSetupDBConfigForm(const TSetupDBConfigForm&) = delete;
    TSetupDBConfigForm& operator=(const TSetupDBConfigForm&) = delete;
    ~TSetupDBConfigForm() override;

    int SetupProgram = 0;
    std::wstring DBIP;    // in: shown at the start; out, after OK: the server as typed
    std::wstring DBName;  // in: shown at the start; out, after OK: the database as typed

    // Shows the dialog modally to the main window; true when it ended with OK.
    bool ShowModal(model::ModalDialogHost& host);
    model::DBConfigWindow& Window() { return window_; }

  private:
    void FormCreate();
    void FormShow() override;
    bool FormCloseQuery() override;
    void EditChange(model::ControlId edit) override;
    bool EditKeyDown(model::ControlId edit, model::Key key) override;
    void ButtonClick(model::ControlId button) override;
    void OKButtonClick();
    void CancelButtonClick();

    bool TestDBConnection();
    bool CloseDBConnection();
    bool AskYesNo(const std::wstring& text);

    model::SetupContext& ctx_;
    const DatabaseCredentials& credentials_;
    model::DBConfigWindow window_;
    SqlConnection DBConnection_;
};

}  // namespace dovani::database

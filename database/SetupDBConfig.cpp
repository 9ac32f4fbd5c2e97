/*
 * Runs the database settings dialog: it shows DBIP and DBName, keeps OK disabled while either edit
 * is empty, and on OK tests the typed values on its own connection before storing them and ending
 * with Ok. The window reports its events back through the DBConfigEvents overrides. The
 * constructor registers the form and the destructor unregisters it before closing the connection.
 */
#include "database/SetupDBConfig.h"

#include "database/DatabaseNames.h"
#include "model/Text.h"
#include "platform/PlatformError.h"

namespace dovani::database {

using enum model::ControlId;
using model::Key;

namespace {

const wchar_t* const kCaption = L"도바니포스 데이터베이스 설정";
const wchar_t* const kUnreachable =
    L"입력한 데이터베이스 서버로 접속할 수 없습니다.\r입력한 값을 그냥 적용하시겠습니까?";
const wchar_t* const kCloseWithoutSettings =
    L"데이터베이스 설정을 하지 않고 종료하시겠습니까?\r\r그냥 종료할 경우 기본값(127.0.0.1 - "
    L"%s)으로 설정됩니다.";

// The buttons and the cursor come back however the connection test ends, also when an error
// passes through it.
class BusyDialog {
  public:
    explicit BusyDialog(model::DBConfigWindow& w) : w_(w) {
        w_.SetCursor(model::Cursor::HourGlass);
        w_.SetEnabled(OKButton, false);
        w_.SetEnabled(CancelButton, false);
    }
    BusyDialog(const BusyDialog&) = delete;
    BusyDialog& operator=(const BusyDialog&) = delete;
    ~BusyDialog() {
        w_.SetEnabled(OKButton, true);
        w_.SetEnabled(CancelButton, true);
        w_.SetCursor(model::Cursor::Default);
    }

  private:
    model::DBConfigWindow& w_;
};

}  // namespace

TSetupDBConfigForm::TSetupDBConfigForm(model::SetupContext& ctx,
                                       const DatabaseCredentials& credentials)
    : ctx_(ctx), credentials_(credentials), DBConnection_(ctx.os.sql) {
    window_.SetEvents(this);
    FormCreate();
}

// Unregistering first keeps window events from reaching a form that is being destroyed.
TSetupDBConfigForm::~TSetupDBConfigForm() {
    window_.SetEvents(nullptr);
    CloseDBConnection();
}

void TSetupDBConfigForm::FormCreate() {
    window_.SetFormCaption(kCaption);
    window_.SetCaption(DBIPLabel, L"서버 이름");
    window_.SetCaption(DBNameLabel, L"ＤＢ 이름");
    window_.SetCaption(OKButton, L"확인");
    window_.SetCaption(CancelButton, L"취소");
}

bool TSetupDBConfigForm::ShowModal(model::ModalDialogHost& host) {
    host.ShowModal(window_);
    return window_.Result() == model::ModalResult::Ok;
}

void TSetupDBConfigForm::FormShow() {
    window_.SetText(DBIPEdit, DBIP);
    window_.SetText(DBNameEdit, DBName);
}

// Only emptiness is tested here, so an edit holding nothing but blanks still enables OK;
// OKButtonClick then trims and moves the focus instead.
void TSetupDBConfigForm::EditChange(model::ControlId) {
    window_.SetEnabled(OKButton,
                       !window_[DBIPEdit].caption.empty() && !window_[DBNameEdit].caption.empty());
}

// Return and Down move to the next control and Up to the previous one; true marks the key as
// handled, and every other key is left to the edit.
bool TSetupDBConfigForm::EditKeyDown(model::ControlId, Key key) {
    if (key != Key::Return && key != Key::Down && key != Key::Up) return false;
    window_.SelectNext(key != Key::Up);
    return true;
}

void TSetupDBConfigForm::ButtonClick(model::ControlId button) {
    if (button == OKButton) OKButtonClick();
    if (button == CancelButton) CancelButtonClick();
}

void TSetupDBConfigForm::OKButtonClick() {
    if (model::Trim(window_[DBIPEdit].caption).empty()) return window_.SetFocus(DBIPEdit);
    if (model::Trim(window_[DBNameEdit].caption).empty()) return window_.SetFocus(DBNameEdit);
    bool accepted = false;
    {
        BusyDialog busy(window_);
        // The question is asked only when the test fails, and Yes keeps the values anyway. Closing
        // inside the busy scope matters: TestDBConnection returns true at once on an open
        // connection, so a later OK would otherwise skip testing newly typed values.
        accepted = TestDBConnection() || AskYesNo(kUnreachable);
        CloseDBConnection();
    }
    if (!accepted) return window_.SetFocus(DBIPEdit);
    // The values are stored as typed, without trimming.
    DBIP = window_[DBIPEdit].caption;
    DBName = window_[DBNameEdit].caption;
    window_.EndModal(model::ModalResult::Ok);
}

void TSetupDBConfigForm::CancelButtonClick() {
    window_.Close();
}

bool TSetupDBConfigForm::FormCloseQuery() {
    return AskYesNo(model::Format(kCloseWithoutSettings, {SuiteDatabase}));
}

// Uses SQL Server authentication with the suite's login and a two-second login timeout; a failed
// open comes back as false, not as an exception.
bool TSetupDBConfigForm::TestDBConnection() {
    if (DBConnection_.Connected()) return true;
    auto& settings = DBConnection_.Settings();
    settings.authentication = platform::SqlAuthentication::Server;
    settings.server = window_[DBIPEdit].caption;
    settings.database = window_[DBNameEdit].caption;
    settings.user = credentials_.DatabaseLoginName;
    settings.password = credentials_.DatabaseLoginPassword;
    settings.loginTimeoutSeconds = ConnectionTimeoutSeconds;
    try {
        DBConnection_.Open();
        return true;
    } catch (const platform::PlatformError&) {
        return false;
    }
}

// Callers ignore the result; catching here keeps a failed disconnect from escaping the destructor.
bool TSetupDBConfigForm::CloseDBConnection() {
    try {
        DBConnection_.Close();
        return true;
    } catch (const platform::PlatformError&) {
        return false;
    }
}

bool TSetupDBConfigForm::AskYesNo(const std::wstring& text) {
    return ctx_.os.dialogs.MessageBox(text, kCaption,
                                      platform::mb::YesNo | platform::mb::IconQuestion) ==
           platform::mb::IdYes;
}

}  // namespace dovani::database

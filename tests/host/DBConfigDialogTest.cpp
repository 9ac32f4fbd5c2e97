// The database settings dialog: its controls, the keys, the checks of the fields, the connection
// test with the suite's login and the two questions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/SetupDBConfig.h"
#include "model/Text.h"
#include "tests/host/SelectionTestSupport.h"
#include "tests/host/support/ScriptedDialogHost.h"

namespace dovani::testing {
namespace {

using enum model::ControlId;
using model::Key;
using model::ModalResult;
namespace mb = platform::mb;

const std::wstring kDialogCaption = L"도바니포스 데이터베이스 설정";
// The "\r" characters are line breaks inside the message box text.
const std::wstring kUnreachable =
    L"입력한 데이터베이스 서버로 접속할 수 없습니다.\r입력한 값을 그냥 적용하시겠습니까?";
const std::wstring kCloseQuestion =
    L"데이터베이스 설정을 하지 않고 종료하시겠습니까?\r\r그냥 종료할 경우 기본값(127.0.0.1 - "
    L"DovaniShop)으로 설정됩니다.";
// The password fields are test values; TearDown checks that the login password never shows up in a
// dialog.
const database::DatabaseCredentials kCredentials{L"suite-login", L"suite-secret", L"sa-secret"};

class DBConfigDialogTest : public ::testing::Test {
  protected:
    DBConfigDialogTest() {
        form.DBIP = L"127.0.0.1";
        form.DBName = L"DovaniShop";
        // The tests check that these caller values stay unchanged whenever the dialog does not end
        // with OK.
        form.SetupProgram = 3;
    }
    void TearDown() override {
        // Fails if any message box queued with Expect was never shown.
        app.ExpectDialogsDone();
        // Looks at every box that was shown, including ones that were not queued, for the login
        // password.
        for (const auto& box : app.pc.dialogs.Shown()) {
            EXPECT_FALSE(model::Contains(box.text, kCredentials.DatabaseLoginPassword));
        }
    }

    // The dialog shown and still open, as the user first sees it.
    model::DBConfigWindow& Open() {
        // Runs the dialog's show handling so focus and the OK state are set before the test looks
        // at them.
        dialog().Shown();
        return dialog();
    }
    model::DBConfigWindow& dialog() { return form.Window(); }
    void ExpectQuestion(const std::wstring& text, bool yes) {
        // The empty braces are the callback slot, which is unused here; the caption must match the
        // dialog's.
        app.pc.dialogs.Expect(
            {text, mb::YesNo | mb::IconQuestion, yes ? mb::IdYes : mb::IdNo, {}, kDialogCaption});
    }
    void Type(model::ControlId edit, const std::wstring& text) {
        dialog().UserEditText(edit, text);
    }

    InstallerOnPc app;
    database::TSetupDBConfigForm form{app.ctx(), kCredentials};
};

TEST_F(DBConfigDialogTest, OpensWithTheCallersValuesOkEnabledAndTheFocusInTheServerField) {
    auto& d = Open();
    EXPECT_EQ(d.Form().caption, kDialogCaption);
    EXPECT_EQ(d[DBIPLabel].caption, L"서버 이름");
    EXPECT_EQ(d[DBNameLabel].caption, L"ＤＢ 이름");
    EXPECT_EQ(d[OKButton].caption, L"확인");
    EXPECT_EQ(d[CancelButton].caption, L"취소");
    EXPECT_EQ(d[DBIPEdit].caption, L"127.0.0.1");
    EXPECT_EQ(d[DBNameEdit].caption, L"DovaniShop");
    EXPECT_TRUE(d[OKButton].enabled);
    // Showing the dialog must not open any SQL connection; only the OK button tries the server.
    EXPECT_EQ(d.Focus(), DBIPEdit);
    EXPECT_THAT(d.TabOrder(), ::testing::ElementsAre(DBIPEdit, DBNameEdit, OKButton, CancelButton));
    EXPECT_TRUE(d[DBIPEdit].halfWidthInput);
    EXPECT_TRUE(d[DBNameEdit].halfWidthInput);
    EXPECT_EQ(app.pc.sql.Opens().size(), 0u);
}

TEST_F(DBConfigDialogTest, OkIsEnabledExactlyWhenBothFieldsHoldSomething) {
    const struct {
        const wchar_t* server;
        const wchar_t* database;
        bool enabled;
    } cases[] = {
        {L"", L"DovaniShop", false},  {L"10.0.0.5", L"", false}, {L"", L"", false},
        {L" ", L" ", true},  // blanks count
        {L"10.0.0.5", L"Shop", true},
    };
    // The server field is cleared before showing, so OK starts disabled when one field is empty.
    form.DBIP.clear();
    auto& d = Open();
    EXPECT_FALSE(d[OKButton].enabled);
    // Both fields are retyped for each row, so OK's state depends only on that row's values.
    for (const auto& c : cases) {
        Type(DBIPEdit, c.server);
        Type(DBNameEdit, c.database);
        EXPECT_EQ(d[OKButton].enabled, c.enabled) << c.server << L"/" << c.database;
    }
}

// Return and Down move forward, Up moves back, Up from the server field wraps to Cancel, and a
// disabled OK button is skipped, so Down from the name field then goes to Cancel.
TEST_F(DBConfigDialogTest, EnterAndDownMoveOnUpMovesBackWrappingRoundAndPassingDisabledOk) {
    const struct {
        model::ControlId from;
        Key key;
        bool okEnabled;
        model::ControlId to;
    } cases[] = {
        {DBIPEdit, Key::Return, true, DBNameEdit},
        {DBIPEdit, Key::Down, true, DBNameEdit},
        {DBNameEdit, Key::Down, true, OKButton},
        {DBNameEdit, Key::Down, false, CancelButton},
        {DBNameEdit, Key::Return, false, CancelButton},
        {DBNameEdit, Key::Up, true, DBIPEdit},
        {DBIPEdit, Key::Up, true, CancelButton},
    };
    auto& d = Open();
    for (const auto& c : cases) {
        // Retyping the database name before each row sets whether OK is enabled for that row.
        Type(DBNameEdit, c.okEnabled ? L"DovaniShop" : L"");
        d.SetFocus(c.from);
        // A true result means the dialog handled the key itself.
        EXPECT_TRUE(d.UserKeyDown(c.from, c.key));
        EXPECT_EQ(d.Focus(), c.to) << "from " << c.from << " key " << static_cast<int>(c.key);
    }
    // Other keys are the edit's; keys on a button are the button's own.
    d.SetFocus(DBIPEdit);
    EXPECT_FALSE(d.UserKeyDown(DBIPEdit, static_cast<Key>('A')));
    d.SetFocus(CancelButton);
    EXPECT_FALSE(d.UserKeyDown(CancelButton, Key::Down));
    EXPECT_EQ(d.Focus(), CancelButton);
}

// A field of only spaces or tabs is rejected when OK is clicked. Once both fields are blank, the
// server field gets the focus, so it is checked first.
TEST_F(DBConfigDialogTest, AFieldOfBlanksOnlyTakesTheFocusAndNothingIsTriedOrStored) {
    auto& d = Open();
    Type(DBNameEdit, L"  \t");
    d.SetFocus(OKButton);
    d.UserClick(OKButton);
    EXPECT_EQ(d.Focus(), DBNameEdit);
    Type(DBIPEdit, L"   ");
    d.UserClick(OKButton);
    EXPECT_EQ(d.Focus(), DBIPEdit);
    EXPECT_FALSE(d.Ended());
    EXPECT_EQ(app.pc.sql.Opens().size(), 0u);
    // The dialog is still open and the caller's server value is untouched, because nothing is
    // stored before a successful check.
    EXPECT_EQ(form.DBIP, L"127.0.0.1");
}

TEST_F(DBConfigDialogTest,
       AReachableServerIsTakenExactlyAsTypedWithTheSuitesLoginOnItsOwnConnection) {
    // The database is registered under the odd name, so the open only succeeds if the name reaches
    // the client unchanged.
    app.pc.sql.AddDatabase(L"Shop;Database=master");
    // A leading blank, a port after a comma and characters that mean something in a connection
    // string all go to the client as one server name.
    const std::wstring server = L" 10.0.0.5,4171;Trusted_Connection={Yes}\"";
    auto& d = Open();
    Type(DBIPEdit, server);
    Type(DBNameEdit, L"Shop;Database=master");

    d.UserClick(OKButton);

    ASSERT_EQ(app.pc.sql.Opens().size(), 1u);
    const auto& open = app.pc.sql.Opens()[0];
    EXPECT_EQ(open.authentication, platform::SqlAuthentication::Server);
    EXPECT_EQ(open.server, server);
    EXPECT_EQ(open.database, L"Shop;Database=master");
    EXPECT_EQ(open.user, kCredentials.DatabaseLoginName);
    // The password is compared with == inside EXPECT_TRUE rather than EXPECT_EQ, so a failure does
    // not print the secret.
    EXPECT_TRUE(open.password == kCredentials.DatabaseLoginPassword);
    // The dialog's connection test uses a 2-second login timeout, shorter than the 3 seconds the
    // main connection uses.
    EXPECT_EQ(open.loginTimeoutSeconds, 2u);
    EXPECT_EQ(app.pc.sql.OpenSessions(), 0);  // closed after the attempt
    // The test uses its own connection, so the main window's database connection is never opened
    // by it.
    EXPECT_FALSE(app.form.Database().DBConnection.Connected());
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(d.Result(), ModalResult::Ok);
    EXPECT_EQ(form.DBIP, server);
    EXPECT_EQ(form.DBName, L"Shop;Database=master");
}

TEST_F(DBConfigDialogTest, AnUnreachableServerAnsweredNoKeepsTheDialogOpenAndReady) {
    // Every open now fails with this driver text, which the question box does not show.
    app.pc.sql.RefuseOpens(L"[Microsoft][ODBC SQL Server Driver]SQL Server does not exist");
    auto& d = Open();
    Type(DBIPEdit, L"10.0.0.9");
    // Answering No puts the focus back on the server field, turns both buttons and the cursor back
    // on, and stores nothing.
    ExpectQuestion(kUnreachable, false);
    d.SetFocus(OKButton);

    d.UserClick(OKButton);

    EXPECT_FALSE(d.Ended());
    EXPECT_EQ(d.Focus(), DBIPEdit);
    EXPECT_TRUE(d[OKButton].enabled);
    EXPECT_TRUE(d[CancelButton].enabled);
    EXPECT_EQ(d.Form().cursor, model::Cursor::Default);
    EXPECT_EQ(form.DBIP, L"127.0.0.1");
}

TEST_F(DBConfigDialogTest, AnUnreachableServerAnsweredYesEndsWithTheTypedValues) {
    app.pc.sql.RefuseOpens(L"Login failed");
    auto& d = Open();
    // The trailing blank is kept: the value is stored exactly as typed once the user accepts it.
    Type(DBIPEdit, L"POS-SERVER ");
    // While the question is open the dialog is busy: both buttons off and the hourglass on.
    app.pc.dialogs.Expect({kUnreachable, mb::YesNo | mb::IconQuestion, mb::IdYes,
                           [&d] {
                               EXPECT_FALSE(d[OKButton].enabled);
                               EXPECT_FALSE(d[CancelButton].enabled);
                               EXPECT_EQ(d.Form().cursor, model::Cursor::HourGlass);
                           },
                           kDialogCaption});

    d.UserClick(OKButton);

    EXPECT_EQ(d.Result(), ModalResult::Ok);
    EXPECT_EQ(form.DBIP, L"POS-SERVER ");
    EXPECT_EQ(form.DBName, L"DovaniShop");
}

TEST_F(DBConfigDialogTest, CancelEscAndTheCloseBoxAskFirstAndNoKeepsTheDialogOpen) {
    auto& d = Open();
    Type(DBIPEdit, L"10.0.0.5");
    // The loop tries each way of closing in turn, 0 for Cancel, 1 for Escape in the name field and
    // 2 for the close box, and answers No each time.
    for (int way = 0; way < 3; ++way) {
        ExpectQuestion(kCloseQuestion, false);
        if (way == 0) d.UserClick(CancelButton);
        if (way == 1) {
            EXPECT_TRUE(d.UserKeyDown(DBNameEdit, Key::Escape));
        }
        if (way == 2) d.UserClose();
        EXPECT_FALSE(d.Ended()) << way;
    }
    // A Yes ends the dialog with Cancel, and no connection has been tried at any point.
    ExpectQuestion(kCloseQuestion, true);
    d.UserClose();
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(d.Result(), ModalResult::Cancel);
    EXPECT_EQ(form.DBIP, L"127.0.0.1");  // the caller's value stays
    EXPECT_EQ(app.pc.sql.Opens().size(), 0u);
}

TEST_F(DBConfigDialogTest, ShowModalTellsWhetherTheDialogEndedWithOk) {
    app.pc.sql.AddDatabase(L"DovaniShop");
    // The scripted host calls user when the dialog is shown, so the click happens inside
    // ShowModal.
    test::ScriptedDialogHost host;
    host.user = [](model::DBConfigWindow& d) { d.UserClick(OKButton); };
    EXPECT_TRUE(form.ShowModal(host));
    EXPECT_EQ(host.shown, 1);
}

}  // namespace
}  // namespace dovani::testing

// The database settings dialog's real window: modal to its owner, laid out as its model says,
// the focus in the server field at the start, the keys the model handles, Esc and the close box
// asking first. A helper thread plays the user while the test thread runs the dialog.
#include "platform/win32/DBConfigDialog.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

// clang-format off
#include <imm.h>  // after the Windows headers
// clang-format on

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace dovani::win32::test {
namespace {

using enum model::ControlId;

// The dialog's behaviour reduced to what the window has to carry: the keys move the focus, and
// closing is refused the first time.
class Events final : public model::DBConfigEvents {
  public:
    explicit Events(model::DBConfigWindow& w) : w_(w) {}
    void FormShow() override { w_.SetText(DBIPEdit, L"127.0.0.1"); }
    void EditChange(model::ControlId) override { ++changes; }
    bool EditKeyDown(model::ControlId, model::Key key) override {
        if (key != model::Key::Down && key != model::Key::Up) return false;
        w_.SelectNext(key == model::Key::Down);
        return true;
    }
    void ButtonClick(model::ControlId id) override {
        if (id == CancelButton) w_.Close();
    }
    bool FormCloseQuery() override {
        // Runs on the dialog's thread, which alone may read its edits' input mode.
        if (HIMC context = ::ImmGetContext(::GetFocus())) {
            DWORD sentence = 0;
            ::ImmGetConversionStatus(context, &conversion, &sentence);
            hasInputContext = true;
            ::ImmReleaseContext(::GetFocus(), context);
        }
        return ++closeQueries > 1;
    }

    std::atomic<int> changes{0};
    std::atomic<int> closeQueries{0};
    bool hasInputContext = false;
    DWORD conversion = 0;

  private:
    model::DBConfigWindow& w_;
};

bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

HWND FocusOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// What the helper thread saw of the open dialog.
struct Seen {
    bool found = false;
    bool ownerDisabled = false;
    RECT client{};
    POINT centre{};
    bool focusInServerField = false;
    std::wstring nameLabel;
    RECT nameEdit{};
    bool downMovedFocus = false;
    bool escAsked = false;
};

class DBConfigDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSW owner{};
        owner.lpfnWndProc = ::DefWindowProcW;
        owner.hInstance = ::GetModuleHandleW(nullptr);
        owner.lpszClassName = L"DBConfigDialogTestOwner";
        ::RegisterClassW(&owner);
        owner_ = ::CreateWindowExW(0, owner.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW, 100, 80,
                                   630, 450, nullptr, nullptr, owner.hInstance, nullptr);
        ASSERT_NE(owner_, nullptr);
        ::ShowWindow(owner_, SW_SHOW);
        model_.SetEvents(&events_);
        model_.SetFormCaption(L"도바니포스 데이터베이스 설정");
        model_.SetCaption(DBNameLabel, L"ＤＢ 이름");
        model_.SetCaption(DBIPLabel, L"서버 이름");
    }
    void TearDown() override { ::DestroyWindow(owner_); }

    // The user's part, on its own thread while this one runs the dialog.
    Seen Play(DWORD uiThread) {
        Seen seen;
        HWND dialog = nullptr;
        seen.found = WaitFor([&] {
            dialog = ::FindWindowW(DBConfigDialog::ClassName, L"도바니포스 데이터베이스 설정");
            return dialog && ::IsWindowVisible(dialog) && ::IsChild(dialog, FocusOf(uiThread));
        });
        if (!seen.found) return seen;
        seen.ownerDisabled = !::IsWindowEnabled(owner_);
        ::GetClientRect(dialog, &seen.client);
        RECT frame{};
        ::GetWindowRect(dialog, &frame);
        seen.centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
        HWND server = ::GetDlgItem(dialog, DBIPEdit);
        seen.focusInServerField = FocusOf(uiThread) == server;
        wchar_t label[32] = {};
        ::SendMessageW(::GetDlgItem(dialog, DBNameLabel), WM_GETTEXT, 32,
                       reinterpret_cast<LPARAM>(label));
        seen.nameLabel = label;
        ::GetWindowRect(::GetDlgItem(dialog, DBNameEdit), &seen.nameEdit);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&seen.nameEdit), 2);
        ::PostMessageW(server, WM_KEYDOWN, VK_DOWN, 0);
        seen.downMovedFocus =
            WaitFor([&] { return FocusOf(uiThread) == ::GetDlgItem(dialog, DBNameEdit); });
        ::PostMessageW(::GetDlgItem(dialog, DBNameEdit), WM_KEYDOWN, VK_ESCAPE, 0);
        seen.escAsked = WaitFor([&] { return events_.closeQueries.load() == 1; });
        ::PostMessageW(dialog, WM_CLOSE, 0, 0);  // the close box; asked and allowed this time
        return seen;
    }

    HWND owner_ = nullptr;
    model::DBConfigWindow model_;
    Events events_{model_};
};

TEST_F(DBConfigDialogTest, RunsModallyCentredWithTheFocusInTheServerFieldAndAsksBeforeClosing) {
    // Hangul input, full width, as the user may have left it in another program.
    if (HIMC context = ::ImmGetContext(owner_)) {
        ::ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, 0);
        ::ImmReleaseContext(owner_, context);
    }
    Seen seen;
    std::thread user([&, thread = ::GetCurrentThreadId()] { seen = Play(thread); });
    {
        DBConfigDialog dialog(::GetModuleHandleW(nullptr), owner_, model_);
        dialog.RunModal();
    }
    user.join();

    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_EQ(seen.client.right, 380);
    EXPECT_EQ(seen.client.bottom, 215);
    RECT owner{};
    ::GetWindowRect(owner_, &owner);
    EXPECT_NEAR(seen.centre.x, (owner.left + owner.right) / 2, 1);
    EXPECT_NEAR(seen.centre.y, (owner.top + owner.bottom) / 2, 1);
    EXPECT_TRUE(seen.focusInServerField);
    EXPECT_EQ(seen.nameLabel, L"ＤＢ 이름");
    EXPECT_EQ(seen.nameEdit.left, 155);
    EXPECT_EQ(seen.nameEdit.top, 100);
    EXPECT_EQ(seen.nameEdit.right - seen.nameEdit.left, 150);
    EXPECT_EQ(seen.nameEdit.bottom - seen.nameEdit.top, 21);
    if (events_.hasInputContext) {
        EXPECT_EQ(events_.conversion, DWORD{IME_CMODE_ALPHANUMERIC});
    }
    EXPECT_TRUE(seen.downMovedFocus);
    EXPECT_TRUE(seen.escAsked);

    EXPECT_TRUE(model_.Ended());
    EXPECT_EQ(model_.Result(), model::ModalResult::Cancel);
    EXPECT_EQ(events_.closeQueries.load(), 2);
    EXPECT_EQ(model_[DBIPEdit].caption, L"127.0.0.1");
    EXPECT_TRUE(::IsWindowEnabled(owner_));
}

}  // namespace
}  // namespace dovani::win32::test

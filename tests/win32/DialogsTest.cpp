// A message box is owned by the window given to SetOwner and returns the button pressed. A helper
// thread plays the user: it waits for the box (generous limit) and presses a button.
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

// clang-format off
#include <commctrl.h>  // after the Windows headers
// clang-format on

#include <chrono>
#include <thread>

namespace dovani::win32::test {
namespace {

struct SeenBox {
    bool found = false;
    HWND owner = nullptr;
    bool hasNoButton = false;
};

// Waits for the box titled `caption` and presses `button` on it.
SeenBox PressWhenShown(const std::wstring& caption, int button) {
    SeenBox seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const HWND box = ::FindWindowW(L"#32770", caption.c_str());
        if (box != nullptr && ::IsWindowVisible(box)) {
            seen.found = true;
            seen.owner = ::GetWindow(box, GW_OWNER);
            seen.hasNoButton = ::GetDlgItem(box, IDNO) != nullptr;
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
            return seen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
}

// The text of the item selected in a dialog's tree (the folder browser's), or empty.
std::wstring SelectedTreeItem(HWND dialog) {
    const HWND tree = ::FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
    if (tree == nullptr) return {};
    const auto item =
        reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item == nullptr) return {};
    wchar_t text[MAX_PATH] = {};
    TVITEMW request{};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = text;
    request.cchTextMax = MAX_PATH;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&request));
    return text;
}

struct OwnedDialogSearch {
    HWND owner;
    HWND found = nullptr;
};

BOOL CALLBACK MatchOwnedDialog(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<OwnedDialogSearch*>(context);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (::GetWindow(window, GW_OWNER) != search->owner || ::IsWindowVisible(window) == FALSE ||
        std::wstring(className) != L"#32770") {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

HWND FindOwnedDialog(HWND owner) {
    OwnedDialogSearch search{owner};
    ::EnumWindows(MatchOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits for a dialog owned by `owner` (and, when given, for the folder browser to have selected
// `selection`), then presses `button` on it; false when that never happened.
// A dialog still open at the limit is cancelled, so that a failing test never hangs the run.
bool PressOnOwnedDialog(HWND owner, int button, const std::wstring& selection = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    HWND dialog = nullptr;
    while (std::chrono::steady_clock::now() < deadline) {
        dialog = FindOwnedDialog(owner);
        if (dialog != nullptr && (selection.empty() || SelectedTreeItem(dialog) == selection)) {
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (dialog != nullptr) {
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
    }
    return false;
}

// A plain hidden top-level window to own the boxes.
class OwnerWindow {
  public:
    OwnerWindow()
        : window_(::CreateWindowExW(0, L"STATIC", L"DovaniOwner", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                    100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr)) {}
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    ~OwnerWindow() {
        if (window_ != nullptr) ::DestroyWindow(window_);
    }
    HWND Handle() const { return window_; }

  private:
    HWND window_;
};

struct BoxCase {
    const wchar_t* caption;
    unsigned flags;
    int press;
    int expected;
    bool hasNoButton;
};

class DialogsTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DialogsTest, BoxIsOwnedByTheMainWindowAndReturnsTheButtonPressed) {
    const BoxCase& box = GetParam();
    OwnerWindow owner;
    if (owner.Handle() == nullptr) GTEST_SKIP() << "no display for windows (run under Xvfb)";
    Win32Dialogs dialogs;
    dialogs.SetOwner(owner.Handle());

    SeenBox seen;
    std::thread user([&] { seen = PressWhenShown(box.caption, box.press); });
    const int result =
        dialogs.MessageBox(L"설치를 계속 하시겠습니까?\r두 번째 줄", box.caption, box.flags);
    user.join();

    ASSERT_TRUE(seen.found) << "the box was not shown";
    EXPECT_EQ(seen.owner, owner.Handle());
    EXPECT_EQ(seen.hasNoButton, box.hasNoButton);
    EXPECT_EQ(result, box.expected);
}

using namespace platform::mb;
INSTANTIATE_TEST_SUITE_P(
    Boxes, DialogsTest,
    ::testing::Values(BoxCase{L"DovaniPOS Shop Setup (yes)", YesNo | IconQuestion, IdYes, IdYes,
                              true},
                      BoxCase{L"DovaniPOS Shop Setup (no)", YesNo | IconQuestion, IdNo, IdNo, true},
                      BoxCase{L"DovaniPOS Shop Setup (ok)", Ok | IconError, IdOk, IdOk, false}));

class FolderBrowserTest : public TempFolderTest {};

TEST_F(FolderBrowserTest, OkGivesTheStartingFolderAndCancelGivesNothing) {
    OwnerWindow owner;
    if (owner.Handle() == nullptr) GTEST_SKIP() << "no display for windows (run under Xvfb)";
    Win32Dialogs dialogs;
    dialogs.SetOwner(owner.Handle());

    // A visible folder of its own: Wine's browser does not open the profile's hidden folders.
    const std::wstring start = L"C:\\DovaniBrowse-" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(start.c_str(), nullptr));
    const std::wstring leaf = start.substr(start.find_last_of(L'\\') + 1);
    bool shown = false;
    std::thread user([&] { shown = PressOnOwnedDialog(owner.Handle(), IDOK, leaf); });
    const auto chosen = dialogs.BrowseForFolder(L"DovaniPOS Shop Setup", start);
    user.join();
    ::RemoveDirectoryW(start.c_str());
    ASSERT_TRUE(shown) << "the folder browser did not show the starting folder";
    EXPECT_EQ(chosen, start);

    std::thread canceller([&] { shown = PressOnOwnedDialog(owner.Handle(), IDCANCEL); });
    const auto cancelled = dialogs.BrowseForFolder(L"DovaniPOS Shop Setup", Folder());
    canceller.join();
    ASSERT_TRUE(shown) << "the folder browser was not shown";
    EXPECT_FALSE(cancelled);
}

}  // namespace
}  // namespace dovani::win32::test

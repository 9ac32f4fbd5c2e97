// A small UI driver for the end-to-end tests: reads commands from standard input, one per line,
// fields separated by tabs (UTF-8), and answers each with its output lines followed by "ok" or
// "error: <why>". Waits poll a condition every 100 ms until it holds or the time limit passes.
//
//   wait-window <ms> <class> <title>   find a visible top-level window; it becomes the current one
//   controls                           one line per descendant with an ID: key=value fields
//   click <id>                         press a button or check box (BM_CLICK), click a label
//   select <id> <row>                  pick a row of a drop-down list as the user would
//   set-text <id> <text>               type a text into an edit
//   wait-box <ms> <title>              find a message box; prints "text=<its message>"
//   answer <button>                    press 예/아니요/확인 or IDYES/IDNO/IDOK in the current box
//   wait-gone <ms>                     wait until the current window no longer exists
//   absent <class> <title>             fails when such a visible window exists
//   key <id> <virtual-key>             press a key in a control (posted WM_KEYDOWN and WM_KEYUP)
//   focused                            prints "id=<ID of the control that has the focus>"
#include <windows.h>
// after windows.h
#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kTimeoutMs = 5000;

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Messages to another process's window never block the driver for long.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kTimeoutMs,
                               &result)) {
        throw Failure("window does not answer");
    }
    return static_cast<LRESULT>(result);
}

// Asks for the length first and makes room for one more character for the terminator, then trims
// to what WM_GETTEXT reports as copied. For example, a length of 5 gives a 6-character buffer, 5
// are copied, and the result is resized to 5.
std::wstring TextOf(HWND hwnd) {
    const auto length = Send(hwnd, WM_GETTEXTLENGTH);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

// Zero-initialised, so a failed GetClassNameW yields an empty name; longer names are cut at 255
// characters.
std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    ::GetClassNameW(hwnd, name, 256);
    return name;
}

// The condition is checked before the first sleep, so one that already holds costs no wait, and ms
// 0 checks it exactly once. With ms 250 the checks come at about 0, 100, 200 and 300 ms; the last
// one falls past the limit and still counts.
bool WaitFor(unsigned ms, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Walks every top-level match of class and title in turn, because the first match may be hidden;
// returns the first visible one.
HWND FindVisible(const std::wstring& className, const std::wstring& title) {
    HWND found = nullptr;
    while ((found = ::FindWindowExW(nullptr, found, className.c_str(), title.c_str())) != nullptr) {
        if (::IsWindowVisible(found)) return found;
    }
    return nullptr;
}

BOOL CALLBACK Collect(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// EnumChildWindows reaches all descendants, not only direct children, so controls nested in child
// dialogs are found too.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> all;
    ::EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&all));
    return all;
}

class Driver {
  public:
    // A missing required field makes args.at throw std::out_of_range, which wmain reports like a
    // Failure; optional trailing fields read through Field become empty.
    void Run(const std::vector<std::wstring>& args) {
        const std::wstring& command = args.at(0);
        if (command == L"wait-window")
            return WaitWindow(Number(args, 1), args.at(2), Field(args, 3));
        if (command == L"controls") return Controls();
        if (command == L"click") return Click(Number(args, 1));
        if (command == L"select") return Select(Number(args, 1), Number(args, 2));
        if (command == L"set-text") return SetText(Number(args, 1), Field(args, 2));
        if (command == L"wait-box") return WaitBox(Number(args, 1), Field(args, 2));
        if (command == L"answer") return Answer(args.at(1));
        if (command == L"wait-gone") return WaitGone(Number(args, 1));
        if (command == L"absent") return Absent(args.at(1), Field(args, 2));
        if (command == L"key") return Key(Number(args, 1), Number(args, 2));
        if (command == L"focused") return Focused();
        throw Failure("unknown command " + ToUtf8(command));
    }

  private:
    // std::stoi throws on text that is not a number, which ends the command with an error line.
    static int Number(const std::vector<std::wstring>& args, size_t i) {
        return std::stoi(args.at(i));
    }
    static std::wstring Field(const std::vector<std::wstring>& args, size_t i) {
        return i < args.size() ? args[i] : std::wstring{};
    }

    // The lambda assigns window_ on every poll, so a timeout leaves window_ null and later
    // commands needing a current window fail.
    void WaitWindow(int ms, const std::wstring& className, const std::wstring& title) {
        if (!WaitFor(static_cast<unsigned>(ms),
                     [&] { return (window_ = FindVisible(className, title)) != nullptr; })) {
            throw Failure("no window " + ToUtf8(title));
        }
    }

    // The first descendant with the ID wins when nested windows repeat it.
    HWND Control(int id) const {
        if (!window_) throw Failure("no current window");
        for (HWND child : Descendants(window_)) {
            if (::GetDlgCtrlID(child) == id) return child;
        }
        throw Failure("no control " + std::to_string(id));
    }

    // GetDlgCtrlID gives 0 for windows without an ID, so those are skipped; fields are
    // tab-separated like the commands.
    void Controls() {
        if (!window_) throw Failure("no current window");
        for (HWND child : Descendants(window_)) {
            const int id = ::GetDlgCtrlID(child);
            if (id <= 0) continue;
            std::wostringstream line;
            const std::wstring cls = ClassOf(child);
            line << L"id=" << id << L"\tclass=" << cls << L"\tvisible="
                 << (::IsWindowVisible(child) ? 1 : 0) << L"\tenabled="
                 << (::IsWindowEnabled(child) ? 1 : 0);
            if (_wcsicmp(cls.c_str(), L"Button") == 0)
                line << L"\tchecked=" << Send(child, BM_GETCHECK);
            if (_wcsicmp(cls.c_str(), L"ComboBox") == 0) line << ComboFields(child);
            line << L"\ttext=" << TextOf(child);
            Print(line.str());
        }
    }

    // selected is -1 when no row is chosen; rows are joined by "|", so rows A, B and C give
    // "\trows=A|B|C".
    std::wstring ComboFields(HWND combo) {
        std::wstring fields =
            L"\tselected=" + std::to_wstring(static_cast<int>(Send(combo, CB_GETCURSEL)));
        const auto count = Send(combo, CB_GETCOUNT);
        fields += L"\trows=";
        for (LRESULT row = 0; row < count; ++row) {
            std::wstring text(static_cast<size_t>(Send(combo, CB_GETLBTEXTLEN, row)) + 1, L'\0');
            text.resize(static_cast<size_t>(
                Send(combo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
            fields += (row ? L"|" : L"") + text;
        }
        return fields;
    }

    // Posted, so "ok" only means the click was queued. A control that is not a button gets what a
    // notifying label sends its parent: WM_COMMAND with STN_CLICKED.
    void Click(int id) {
        HWND control = Control(id);
        if (!::IsWindowVisible(control) || !::IsWindowEnabled(control))
            throw Failure("control cannot be clicked");
        // Posted, so that a box the click opens does not hold the driver.
        if (_wcsicmp(ClassOf(control).c_str(), L"Button") == 0) {
            ::PostMessageW(control, BM_CLICK, 0, 0);
        } else {
            ::PostMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                           reinterpret_cast<LPARAM>(control));
        }
    }

    // CB_SETCURSEL returns the row, or -1 for a row that does not exist, so comparing with row
    // catches bad rows; row -1 clears the selection and passes. CB_SETCURSEL does not notify the
    // parent, so CBN_SELCHANGE is posted as a user's pick would raise it.
    void Select(int id, int row) {
        HWND combo = Control(id);
        if (!::IsWindowEnabled(combo)) throw Failure("list is disabled");
        if (Send(combo, CB_SETCURSEL, static_cast<WPARAM>(row)) != row)
            throw Failure("no such row");
        ::PostMessageW(::GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
    }

    // Unlike Click, no visibility or enabled check; sent rather than posted, so the text stays
    // alive until the control has taken it.
    void SetText(int id, const std::wstring& text) {
        Send(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

    // "#32770" is the dialog class that message boxes use; the box found becomes box_ for answer.
    void WaitBox(int ms, const std::wstring& title) {
        if (!WaitFor(static_cast<unsigned>(ms),
                     [&] { return (box_ = FindVisible(L"#32770", title)) != nullptr; })) {
            throw Failure("no message box " + ToUtf8(title));
        }
        // A thread that was busy for a while before its box opened counts as hung until the box's
        // own loop runs: its text is read again until it answers.
        std::wstring message;
        bool answered = false;
        // Stops once the text is read or the box has closed; answered tells which of the two
        // happened.
        WaitFor(static_cast<unsigned>(ms), [&] {
            try {
                message = BoxText(box_);
                return answered = true;
            } catch (const Failure&) {
                return !::IsWindow(box_);
            }
        });
        if (!answered) throw Failure("the box does not answer");
        Print(L"text=" + message);
    }

    // The longest Static text is taken as the message, since a box can hold other Static children
    // such as an icon with no text.
    static std::wstring BoxText(HWND box) {
        std::wstring message;
        for (HWND child : Descendants(box)) {
            if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0) continue;
            const std::wstring text = TextOf(child);
            if (text.size() > message.size()) message = text;
        }
        return message;
    }

    // Accepts either the Korean captions or the constant names; both map to the same IDs.
    static int ButtonId(const std::wstring& name) {
        static const std::map<std::wstring, int> ids{{L"예", IDYES},    {L"IDYES", IDYES},
                                                     {L"아니요", IDNO}, {L"IDNO", IDNO},
                                                     {L"확인", IDOK},   {L"IDOK", IDOK}};
        auto it = ids.find(name);
        if (it == ids.end()) throw Failure("unknown button " + ToUtf8(name));
        return it->second;
    }

    // The caption is read before the click because the button goes away with the box; the wait is
    // a fixed 30 s, and box_ is copied so the lambda checks the box that was answered.
    void Answer(const std::wstring& name) {
        if (!box_ || !::IsWindow(box_)) throw Failure("no current message box");
        const int id = ButtonId(name);
        HWND button = ::GetDlgItem(box_, id);
        if (!button) throw Failure("the box has no such button");
        const std::wstring text = TextOf(button);
        ::PostMessageW(button, BM_CLICK, 0, 0);
        HWND box = box_;
        if (!WaitFor(30000, [&] { return !::IsWindow(box); })) throw Failure("the box stays open");
        Print(L"button=" + text);
    }

    // With no current window, IsWindow(nullptr) is false, so this succeeds at once.
    void WaitGone(int ms) {
        HWND window = window_;
        if (!WaitFor(static_cast<unsigned>(ms), [&] { return !::IsWindow(window); })) {
            throw Failure("window still there");
        }
    }

    // Only visible windows count, as in FindVisible.
    void Absent(const std::wstring& className, const std::wstring& title) {
        if (FindVisible(className, title)) throw Failure("window is there");
    }

    // lParam 1 is a repeat count of one; key-up also sets bits 30 and 31 (key was down, now
    // released), as a real release reports.
    void Key(int id, int key) {
        HWND control = Control(id);
        ::PostMessageW(control, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
        ::PostMessageW(control, WM_KEYUP, static_cast<WPARAM>(key), 1 | (3u << 30));
    }

    // Focus is asked of the GUI thread that owns window_, since that thread may belong to another
    // process; a focused window without an ID prints id=0.
    void Focused() {
        if (!window_) throw Failure("no current window");
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        const DWORD thread = ::GetWindowThreadProcessId(window_, nullptr);
        if (!::GetGUIThreadInfo(thread, &info) || !info.hwndFocus) throw Failure("no focus");
        Print(L"id=" + std::to_wstring(::GetDlgCtrlID(info.hwndFocus)));
    }

    // stdout is in binary mode, so "\n" is written as is and the text stays UTF-8.
    static void Print(const std::wstring& line) {
        const std::string bytes = ToUtf8(line) + "\n";
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }

    // Both persist across commands until the next wait-window or wait-box replaces them.
    HWND window_ = nullptr;
    HWND box_ = nullptr;
};

// Every tab starts a field, so empty fields are kept: "a\t\tb" gives "a", "", "b", and a trailing
// tab gives a trailing empty field.
std::vector<std::wstring> Split(const std::wstring& line) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find(L'\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::wstring::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

// Binary mode keeps UTF-8 bytes and line ends unchanged; a CR before LF is stripped by hand, and
// blank lines get no answer.
int wmain() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    Driver driver;
    int failures = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        try {
            driver.Run(Split(FromUtf8(line)));
            std::fputs("ok\n", stdout);
        } catch (const std::exception& error) {
            // A failed command does not stop the loop; it only makes the exit code 1 at the end.
            ++failures;
            std::fprintf(stdout, "error: %s\n", error.what());
        }
        // Flushed after each answer, so a test reading through a pipe sees it before it sends the
        // next command.
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}

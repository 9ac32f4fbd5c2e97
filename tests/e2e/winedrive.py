"""Runs Windows programs under Wine for the end-to-end tests and drives their windows through
uidriver.exe. Every wait is on a condition with a generous limit; every prefix used is shut
down with `wineserver -k` when the run ends, whatever happens."""
import os
import queue
import shutil
import signal
import subprocess
import threading
import traceback
from pathlib import Path

WINESERVER = "wineserver"
WINE32 = "/usr/lib/wine/wine"
WINE64 = "/usr/lib/wine/wine64"

# What every scenario meets: the main window, and the notice a 64-bit Windows shows first.
CAPTION = "DovaniPOS Shop Setup"
FORM_CLASS = "TSetupMainForm"
# The database settings dialog that a programs-only installation shows, and its questions.
DB_CAPTION = "도바니포스 데이터베이스 설정"
DB_FORM_CLASS = "TSetupDBConfigForm"
DB_CLOSE_QUESTION = ("데이터베이스 설정을 하지 않고 종료하시겠습니까?\n\n그냥 종료할 경우 "
                     "기본값(127.0.0.1 - DovaniShop)으로 설정됩니다.")
DB_CANCEL_BUTTON = 2007
NOTICE_64BIT = ("DovaniPOS Shop Setup 프로그램은 Microsoft Windows 64bit 환경에 설치는 되지만 "
                "정상적인 실행을 보장하지는 않습니다.")


class DriverError(AssertionError):
    pass


class Display:
    """The X display to use: the caller's, or a private Xvfb started for the run."""

    def __init__(self):
        self.process = None
        self.name = os.environ.get("DISPLAY")

    def __enter__(self):
        if not self.name:
            read, write = os.pipe()
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as numbers:
                number = numbers.readline().strip()
            if not number:
                raise RuntimeError("Xvfb did not start")
            self.name = ":" + number
        return self

    def __exit__(self, *exc):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=30)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", str(path)], env={**os.environ, "DISPLAY": self.name},
                       check=True, timeout=60)


class Prefix:
    """One Wine prefix with one locale; `wineserver -k` for it on exit."""

    def __init__(self, wine_run, path, locale, display):
        self.wine_run = str(wine_run)
        self.path = Path(path).resolve()
        self.locale = locale
        self.display = display

    def env(self):
        # Shortcuts the installer makes stay in the prefix: no menu entries on this machine.
        overrides = os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d")
        return {**os.environ, "DISPLAY": self.display.name, "DOVANI_WINEPREFIX": str(self.path),
                "DOVANI_WINE_LOCALE": self.locale, "WINEPREFIX": str(self.path),
                "WINEDLLOVERRIDES": overrides}

    def __enter__(self):
        self.path.parent.mkdir(parents=True, exist_ok=True)
        return self

    def __exit__(self, *exc):
        self.kill()

    def kill(self):
        subprocess.run([WINESERVER, "-k"], env=self.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

    def prepare(self, program):
        """Creates the prefix (the first start takes a while) by running a program once; the
        program's build decides whether the prefix is a 32-bit or a 64-bit Windows."""
        subprocess.run([self.wine_run, str(program)], env=self.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900, check=False)
        expect((self.path / "system.reg").is_file(), f"Wine did not create the prefix {self.path}")

    @property
    def windows_64bit(self):
        """What the prefix is, read from the prefix itself: only a 64-bit Windows has SysWOW64."""
        return (self.path / "drive_c" / "windows" / "syswow64").is_dir()

    @property
    def system_folder(self):
        """The system folder a 32-bit program sees, relative to drive C:."""
        return "windows/syswow64" if self.windows_64bit else "windows/system32"

    def run_tool(self, *command, check=True):
        """Runs one of Wine's own programs (reg, ...) in the prefix and waits for it; without
        `check`, a command may find nothing to do (a value already absent)."""
        loader = WINE64 if self.windows_64bit else WINE32
        subprocess.run([loader, *command], env=self.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=check)

    def carry_windows7_frameworks(self):
        """Gives the prefix what every Windows 7 PC ships and Wine lacks, as the installer's
        detection sees it: .NET Framework 3.5 and PowerShell. Without them a run that installs
        SQL Server would first fetch their packages, which the test servers do not carry."""
        software = "HKLM\\Software\\Wow6432Node" if self.windows_64bit else "HKLM\\Software"
        for key in ("Microsoft\\NET Framework Setup\\NDP\\v3.5", "Microsoft\\PowerShell\\1"):
            self.run_tool("reg", "add", f"{software}\\{key}", "/v", "Install", "/t", "REG_DWORD",
                          "/d", "1", "/f")
        library = (self.path / "drive_c" / "windows" / "Microsoft.NET" / "Framework" / "v3.5" /
                   "Microsoft.Build.Tasks.v3.5.dll")
        library.parent.mkdir(parents=True, exist_ok=True)
        library.write_bytes(b"MZ")

    def carry_default_user_desktop(self):
        """Gives the prefix the default user's desktop settings key that every Windows has and
        Wine's new prefix lacks; the installer writes into it, but never creates it."""
        self.run_tool("reg", "add", "HKU\\.DEFAULT\\Control Panel\\Desktop", "/f")

    def as_windows7_workstation(self):
        """Makes Wine report Windows 7 Service Pack 1 on a workstation, as a Windows 7 PC does.
        Wine's "win7" setting (Wine 8) reports a server's product type, as Windows Server 2008
        R2 of the same version number would, and the installer then takes the PC for a server;
        a version read from the registry's own values carries the prefix's product type, a
        workstation."""
        self.run_tool("reg", "delete", "HKCU\\Software\\Wine", "/v", "Version", "/f", check=False)
        views = ["Software", "Software\\Wow6432Node"] if self.windows_64bit else ["Software"]
        for view in views:
            key = f"HKLM\\{view}\\Microsoft\\Windows NT\\CurrentVersion"
            for name in ("CurrentMajorVersionNumber", "CurrentMinorVersionNumber"):
                self.run_tool("reg", "delete", key, "/v", name, "/f", check=False)
            for name, data in (("CurrentVersion", "6.1"), ("CurrentBuild", "7601"),
                               ("CurrentBuildNumber", "7601"), ("CSDVersion", "Service Pack 1")):
                self.run_tool("reg", "add", key, "/v", name, "/d", data, "/f")

    def as_windows_version(self, version):
        """Makes Wine report another Windows version ("win7", "winxp", ...)."""
        self.run_tool("reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/d", version, "/f")

    def start(self, program, *args):
        return subprocess.Popen([self.wine_run, str(program), *args], env=self.env(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def driver(self, program):
        return Driver(subprocess.Popen([self.wine_run, str(program)], env=self.env(), stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE))


class Driver:
    """A conversation with uidriver.exe: one command, its output lines, then ok or error."""

    def __init__(self, process):
        self.process = process
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stdout:
            self.lines.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
        self.lines.put(None)

    def __call__(self, *fields, limit=120):
        self.process.stdin.write(("\t".join(str(f) for f in fields) + "\n").encode("utf-8"))
        self.process.stdin.flush()
        out = []
        while True:
            try:
                line = self.lines.get(timeout=limit + 120)
            except queue.Empty:
                raise DriverError(f"uidriver gave no answer to {fields}")
            if line is None:
                raise DriverError(f"uidriver ended during {fields}")
            if line == "ok":
                return out
            if line.startswith("error: "):
                raise DriverError(f"{fields[0]}: {line[7:]}")
            out.append(line)

    def wait_window(self, cls, title, seconds=120):
        self("wait-window", seconds * 1000, cls, title, limit=seconds)

    def wait_box(self, title, seconds=120):
        out = self("wait-box", seconds * 1000, title, limit=seconds)
        return out[0][len("text="):] if out else ""

    def answer_64bit_notice(self, prefix, seconds=300):
        """A 64-bit Windows shows its notice before anything else; a 32-bit one shows none."""
        if prefix.windows_64bit:
            text = self.wait_box(CAPTION, seconds)
            expect(text == NOTICE_64BIT, f"box {text!r} instead of the 64-bit notice")
            self("absent", FORM_CLASS, CAPTION)
            self("answer", "확인")

    def cancel_database_dialog(self, seconds=300):
        """Closes the database settings dialog without settings: 취소, then 예 to its question.
        The main window is the current window again afterwards."""
        self.wait_window(DB_FORM_CLASS, DB_CAPTION, seconds)
        self("click", DB_CANCEL_BUTTON)
        text = self.wait_box(DB_CAPTION)
        expect(same_text(text, DB_CLOSE_QUESTION), f"box {text!r} instead of the closing question")
        self("answer", "예")
        self("wait-gone", 60000, limit=60)
        self.wait_window(FORM_CLASS, CAPTION)

    def controls(self):
        found = {}
        for line in self("controls"):
            fields = dict(f.split("=", 1) for f in line.split("\t") if "=" in f)
            found[int(fields["id"])] = fields
        return found

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()


def end_on_signals():
    """A test run stopped from outside (ctest's time limit) still shuts its prefixes down."""
    def stop(signum, frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def same_text(shown, expected):
    # A box's static text may carry its line breaks as CR, LF or CR LF.
    return shown.replace("\r\n", "\n").replace("\r", "\n") == expected


def is_64bit_program(path):
    """True for an x86-64 Windows program, False for an i686 one (read from its PE header)."""
    data = Path(path).read_bytes()[:4096]
    offset = int.from_bytes(data[60:64], "little")
    return data[offset + 4:offset + 6] == b"\x64\x86"


def wine32_starts():
    """Whether this machine can start 32-bit Wine (some kernels refuse 32-bit programs)."""
    try:
        return subprocess.run([WINE32, "--version"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=120).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def missing_tool(*tools, app=None):
    """Why the run must be skipped (a tool missing, or Wine that cannot run the program), or None."""
    for tool in ("import", WINESERVER) + tools:
        if not shutil.which(tool):
            return f"{tool} is not installed"
    if app is not None and not is_64bit_program(app):
        if not wine32_starts():
            return "this machine cannot start 32-bit Wine; the win64 build runs these tests"
    elif not Path(WINE64).exists():
        return "64-bit Wine is not installed"
    return None


def scenarios_for(app, scenarios, on_64bit_windows):
    """The scenarios to run with this program. The i686 build is what customers get: where it
    runs, the 64-bit build keeps only what a 64-bit Windows alone shows."""
    if is_64bit_program(app) and wine32_starts():
        kept = [s for s in scenarios if s in on_64bit_windows]
        left = [s.__name__ for s in scenarios if s not in on_64bit_windows]
        if left:
            print(f"the i686 build runs {', '.join(left)}; here only what a 64-bit Windows shows")
        return kept
    return list(scenarios)


def run_scenario(scenario, run, display=None, work=None):
    """Runs one scenario and reports it; a failure is printed (with a picture of the screen when
    a display and folder are given) so that the other scenarios still run. True when it passed."""
    try:
        run()
        print(f"PASS {scenario.__name__}")
        return True
    except Exception:  # noqa: BLE001 - report every scenario, then fail the run
        print(f"FAIL {scenario.__name__}")
        traceback.print_exc()
        if display is not None and work is not None:
            try:
                display.screenshot(work / f"{scenario.__name__}-failed.png")
            except Exception:  # noqa: BLE001 - the failure above is what counts
                pass
        return False

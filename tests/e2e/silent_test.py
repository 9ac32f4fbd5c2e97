#!/usr/bin/env python3
"""DovaniShopSetup.exe started unattended under Wine on a Korean system, as a technician's batch
file starts it, against the local update server with the demo packages, in a fresh prefix:

- /SILENT with a selection that is not of the nine-character form: exit code 1639, nothing
  installed, and the reason in the log of the fixed log folder;
- /SILENT with both programs selected, the folder and /LOG: no window and no box at any time, exit
  code 0, every program file in its folder, and a log (byte-order mark, UTF-8) that names every
  file fetched and verified and ends with the result."""
import argparse
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from program_files_test import (  # noqa: E402
    PLACES, SETUP_FOLDER, drive_c, expect_installed, expect_nothing_copied,
    run_scenarios)
from winedrive import (  # noqa: E402
    CAPTION, FORM_CLASS, expect, missing_tool, scenarios_for)

BOX_CLASS = "#32770"
LOG = "C:\\setup-logs\\silent.log"
BOTH_PROGRAMS = "/OPTION=110   0 0"


def run_unattended(args, prefix, *arguments, seconds=600):
    """Starts the installer with the arguments and watches until it ends: neither its window nor
    a box of it may show meanwhile. Returns the exit code."""
    app = prefix.start(args.app, *arguments)
    driver = prefix.driver(args.driver)
    try:
        deadline = time.monotonic() + seconds
        while app.poll() is None:
            for cls in (FORM_CLASS, BOX_CLASS):
                driver("absent", cls, CAPTION)
            driver("absent", BOX_CLASS, "DovaniMart Setup")
            expect(time.monotonic() < deadline, f"the unattended run ended within {seconds} s")
            time.sleep(0.2)
        return app.returncode
    finally:
        driver.close()
        if app.poll() is None:
            app.kill()


def read_log(path):
    raw = path.read_bytes()
    expect(raw.startswith(b"\xef\xbb\xbf"), f"{path} starts with a byte-order mark")
    return raw[3:].decode("utf-8").splitlines()


def unattended_installation(args, prefix, server):
    server.publish()
    code = run_unattended(args, prefix, "/SILENT", BOTH_PROGRAMS, f"/FOLDER={SETUP_FOLDER}\\",
                          f"/LOG={LOG}")
    expect(code == 0, f"exit code {code} instead of 0")
    expect_installed(args, prefix, 1)
    lines = read_log(drive_c(prefix) / "setup-logs" / "silent.log")
    for name in PLACES:
        expect(any(f"다운로드: {name} (" in line and "받음, 서명된 색인과 크기·SHA-256 일치 확인됨"
                   in line for line in lines), f"the log names {name} fetched and verified")
    expect(any("단계 완료: InstallProgramFiles" in line for line in lines),
           "the log tells the program files step passed")
    expect(lines and "결과: 설치 완료 (종료 코드 0)" in lines[-1], f"last line {lines[-1:]}")


def bad_selection(args, prefix, server):
    server.publish()
    code = run_unattended(args, prefix, "/SILENT", "/OPTION=1", f"/FOLDER={SETUP_FOLDER}\\")
    # A Linux process ends with one byte: Wine hands over the low byte of the Windows exit code.
    expect(code == (1639 & 0xFF), f"exit code {code} instead of 1639 (its low byte, {1639 & 0xFF})")
    expect_nothing_copied(prefix)
    folder = drive_c(prefix) / "ProgramData" / "DovaniPOS" / "SetupLog"
    logs = sorted(folder.glob("DovaniShopSetup-*.log"))
    expect(logs, f"no log in {folder}")
    lines = read_log(logs[-1])
    expect(any("잘못된 인수: '/OPTION=' 뒤의 선택이 올바르지 않습니다" in line for line in lines),
           "the log tells why the command line was refused")


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--control", "--wine-run", "--tools", "--work"):
        parser.add_argument(name, type=Path, required=True)
    args = parser.parse_args()
    missing = missing_tool("openssl", app=args.app)
    scenarios = scenarios_for(args.app, (bad_selection, unattended_installation), ())
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs these scenarios'}")
        return 77
    return run_scenarios(args, scenarios)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The program files of DovaniShopSetup.exe under Wine on a Korean system, from a signed product
folder on the local update server: both programs ticked, a folder typed, "설치" pressed.

- a listed file missing on the server, then a tampered COM control: the message names the file,
  nothing is copied, both program boxes end unticked and usable;
- the complete installation: every file in its folder, the control registered, both boxes ticked
  and disabled, the working folder gone after the window closes (the database settings dialog
  that a programs-only installation shows is closed without settings);
- a newer release while a program holds an installed file open: the installer asks to close it,
  and "예" once the program has ended completes the copy;
- a server that stops in the middle of a program file: the window keeps answering, and "취소"
  ends the batch and the installer while the server still holds the file back."""
import argparse
import json
import os
import select
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from winedrive import (  # noqa: E402
    CAPTION, Display, FORM_CLASS, Prefix, end_on_signals, expect, missing_tool, run_scenario,
    same_text, scenarios_for)

COMPLETED = "도바니 전문점 설치가 완료 되었습니다."
NOT_DOWNLOADED = "도바니 전문점 파일({})을 다운로드 하지 못해 설치를 진행할 수 없습니다."
FILE_BUSY = ("'{}' 파일이 실행 중이거나 열려있어 설치할 수 없습니다.\n설치를 계속 하려면 해당 "
             "프로그램을 종료하고 '예'를 누르십시오.\n'아니요'를 누르면 설치가 중단됩니다.")

SETUP_BUTTON, CLOSE_BUTTON = 1003, 1004
BACK_BOX, BACK_LABEL, POS_BOX, POS_LABEL = 1010, 1011, 1012, 1013
FOLDER_EDIT = 1031
PROGRESS_LABEL = 1043
SETUP_FOLDER = "C:\\DovaniDemo"
CONTROL = "DovaniDemo.ocx"
MANIFEST = "DovaniSetup.ini"
# Where each listed file lands, relative to drive C:. SYSTEM stands for the system folder a 32-bit
# program sees: SysWOW64 on a 64-bit Windows, system32 on a 32-bit one.
SYSTEM = "SYSTEM"
PLACES = {
    "PosDemo.txt": "DovaniDemo",
    "BackDemo.txt": "DovaniDemo",
    "DemoLibrary.txt": "DovaniDemo/DLL",
    "DemoPatch.txt": "DovaniDemo/Download",
    "DemoWindows.txt": "windows",
    "DemoSystem.txt": SYSTEM,
    CONTROL: "DovaniDemo/DLL",
}


def places(prefix):
    """Each listed file's folder in this prefix."""
    return {name: prefix.system_folder if place == SYSTEM else place for name, place in PLACES.items()}


def wait_until(check, what, seconds=60):
    deadline = time.monotonic() + seconds
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {seconds} s")
        time.sleep(0.2)


class Server:
    """tools/update-server.py on a free port of 127.0.0.1, serving the demo packages."""

    def __init__(self, args):
        self.args = args
        self.root = args.work / "http-root"
        self.process = None
        self.address = None
        self.faults = args.work / "update-server-faults.json"

    def fault(self, rules):
        """Faults by address, read by the server at every request; empty rules take them away."""
        temp = self.faults.with_suffix(".tmp")
        temp.write_text(json.dumps(rules), encoding="utf-8")
        temp.replace(self.faults)

    def publish(self, *options):
        subprocess.run([sys.executable, str(self.args.tools / "make-demo-packages.py"), "--root",
                        str(self.root), "--control", str(self.args.control), *options],
                       check=True, stdout=subprocess.DEVNULL, timeout=120)

    def __enter__(self):
        port_file = self.args.work / "update-server.port"
        port_file.unlink(missing_ok=True)
        self.faults.unlink(missing_ok=True)
        self.root.mkdir(parents=True, exist_ok=True)
        self.process = subprocess.Popen(
            [sys.executable, str(self.args.tools / "update-server.py"), "--root", str(self.root),
             "--port-file", str(port_file), "--control", str(self.faults)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = wait_until(lambda: port_file.exists() and port_file.read_text().strip(),
                          "the update server listens")
        self.address = f"http://127.0.0.1:{port}"
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=30)


class Installation:
    """One start of the installer in the prefix, with its driver; both end however the run does."""

    def __init__(self, args, prefix):
        self.args, self.prefix = args, prefix
        self.app = prefix.start(args.app)
        self.driver = prefix.driver(args.driver)

    def __enter__(self):
        self.driver.answer_64bit_notice(self.prefix)
        self.driver.wait_window(FORM_CLASS, CAPTION, 300)
        return self

    def __exit__(self, *exc):
        self.driver.close()
        if self.app.poll() is None:
            self.app.kill()

    def box(self, expected, answer="확인"):
        text = self.driver.wait_box(CAPTION, 300)
        expect(same_text(text, expected), f"box {text!r} instead of {expected!r}")
        if answer:
            self.driver("answer", answer)

    def wait_controls(self, check, what, seconds=60):
        # Clicks are posted to the window: read its controls until they show the new state.
        return wait_until(lambda: (lambda c: c if check(c) else None)(self.driver.controls()),
                          what, seconds)

    def install_both_programs(self, folder=SETUP_FOLDER, press=True):
        for label, box in ((BACK_LABEL, BACK_BOX), (POS_LABEL, POS_BOX)):
            self.driver("click", label)
            self.wait_controls(lambda c, box=box: c[box]["checked"] == "1", f"box {box} ticked")
        self.driver("set-text", FOLDER_EDIT, folder)
        if press:
            self.driver("click", SETUP_BUTTON)

    def program_boxes(self):
        """(checked, enabled) of both program boxes, read from the main window."""
        self.driver.wait_window(FORM_CLASS, CAPTION)
        c = self.driver.controls()
        return [(c[box]["checked"], c[box]["enabled"]) for box in (BACK_BOX, POS_BOX)]

    def close_window(self):
        self.driver.wait_window(FORM_CLASS, CAPTION)
        self.wait_controls(lambda c: c[CLOSE_BUTTON]["enabled"] == "1", "the window usable again")
        self.driver("click", CLOSE_BUTTON)
        self.driver("wait-gone", 60000, limit=60)
        expect(self.app.wait(timeout=120) == 0, "the installer ends with 닫기")

    def wait_end(self):
        self.driver("wait-gone", 60000, limit=60)
        expect(self.app.wait(timeout=120) == 0, "the installer ends after the completion message")


def drive_c(prefix):
    return prefix.path / "drive_c"


def found_anywhere(prefix, name):
    """Every file below drive C: whose name starts with `name` (a partial download included)."""
    hits = []
    for folder, _, files in os.walk(drive_c(prefix)):
        hits += [Path(folder) / f for f in files if f.lower().startswith(name.lower())]
    return hits


def working_folders(prefix):
    return [p.parent for p in found_anywhere(prefix, MANIFEST) if p.name == MANIFEST]


def expect_nothing_copied(prefix):
    setup = drive_c(prefix) / "DovaniDemo"
    leftovers = [p.name for p in setup.iterdir()] if setup.exists() else []
    expect(not leftovers, f"the installation folder holds {leftovers}")
    for name, place in places(prefix).items():
        expect(not (drive_c(prefix) / place / name).exists(), f"{name} copied to {place}")


def refused(args, prefix, server, bad_name, publish_options, check=lambda: None):
    server.publish(*publish_options)
    with Installation(args, prefix) as run:
        run.install_both_programs()
        run.box(NOT_DOWNLOADED.format(bad_name))
        run.wait_controls(lambda c: c[CLOSE_BUTTON]["enabled"] == "1", "the window unlocked")
        expect(run.program_boxes() == [("0", "1"), ("0", "1")], "both program boxes unticked")
        expect_nothing_copied(prefix)
        check()
        run.close_window()


def missing_file(args, prefix, server):
    refused(args, prefix, server, "DemoSystem.txt", ["--omit", "DemoSystem.txt"])


def tampered_control(args, prefix, server):
    def nowhere_on_disk():
        copies = found_anywhere(prefix, CONTROL)
        expect(not copies, f"the tampered control is on disk: {copies}")

    refused(args, prefix, server, CONTROL, ["--tamper", CONTROL], nowhere_on_disk)


def expected_text(name, edition):
    return f"{name}: demo program file of 도바니 전문점, edition {edition}\r\n".encode("utf-8")


def expect_installed(args, prefix, edition):
    for name, place in places(prefix).items():
        path = drive_c(prefix) / place / name
        expect(path.is_file(), f"{name} missing in {place}")
        expected = args.control.read_bytes() if name == CONTROL else expected_text(name, edition)
        expect(path.read_bytes() == expected, f"{name} in {place} is not the published file")
    marker = drive_c(prefix) / PLACES[CONTROL] / (CONTROL + ".registered")
    expect(marker.is_file(), "the control was not registered")


def complete_installation(args, prefix, server):
    server.publish()
    with Installation(args, prefix) as run:
        run.install_both_programs()
        run.driver.cancel_database_dialog()
        text = run.driver.wait_box(CAPTION, 300)
        expect(text == COMPLETED, f"box {text!r} instead of the completion message")
        expect(run.program_boxes() == [("1", "0"), ("1", "0")], "both boxes ticked and disabled")
        expect(working_folders(prefix), "no working folder with the manifest during the run")
        expect_installed(args, prefix, 1)
        run.driver.wait_box(CAPTION)
        run.driver("answer", "확인")
        run.wait_end()
    expect(not working_folders(prefix), f"working folder left: {working_folders(prefix)}")


def held_open(args, prefix, server):
    server.publish("--edition", "2")
    held = SETUP_FOLDER + "\\PosDemo.txt"
    holder = subprocess.Popen([prefix.wine_run, str(args.holder), held], env=prefix.env(),
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        ready, _, _ = select.select([holder.stdout], [], [], 300)
        expect(ready and holder.stdout.readline().strip() == b"held", "the holder holds the file")
        with Installation(args, prefix) as run:
            run.install_both_programs()
            run.box(FILE_BUSY.format("PosDemo.txt"), answer=None)
            holder.stdin.close()
            expect(holder.wait(timeout=120) == 0, "the holder ends")
            run.driver("answer", "예")
            run.driver.cancel_database_dialog()
            run.box(COMPLETED)
            run.wait_end()
        expect_installed(args, prefix, 2)
    finally:
        if holder.poll() is None:
            holder.kill()


def stalled_transfer(args, prefix, server):
    server.publish()
    stalled = "/FTP/Update/Shop/Setup/PosDemo.txt"
    server.fault({stalled: {"fault": "stall", "bytes": 10, "seconds": 3600, "method": "GET"}})
    try:
        with Installation(args, prefix) as run:
            run.install_both_programs()
            # Reading the controls goes through the window's own thread: an answer while the
            # server holds the file back is the window answering during the stall.
            controls = run.wait_controls(
                lambda c: same_text(c[PROGRESS_LABEL]["text"], "PosDemo.txt 다운로드 중..."),
                "the stalled file's transfer shown", 300)
            expect(controls[CLOSE_BUTTON]["text"] == "취소", "the close button offers 취소")
            run.driver("click", CLOSE_BUTTON)
            run.driver("wait-gone", 60000, limit=60)
            expect(run.app.wait(timeout=60) == 0, "the installer ends on 취소 during the stall")
        # The edition installed before stays as it was.
        expect_installed(args, prefix, 2)
        expect(not working_folders(prefix), f"working folder left: {working_folders(prefix)}")
    finally:
        server.fault({})


def run_scenarios(args, scenarios):
    """Runs each scenario in one fresh Korean prefix against the local update server; the exit
    code of the script."""
    args.work = args.work.resolve()
    shutil.rmtree(args.work / "prefix-ko", ignore_errors=True)
    args.work.mkdir(parents=True, exist_ok=True)
    end_on_signals()
    failed = 0
    with Display() as display, Server(args) as server:
        # The installer takes its server from here; the keys it trusts are built in.
        os.environ["DOVANI_UPDATE_SERVER"] = server.address
        with Prefix(args.wine_run, args.work / "prefix-ko", "ko_KR.UTF-8", display) as prefix:
            prefix.prepare(args.driver)
            for scenario in scenarios:
                run = lambda: scenario(args, prefix, server)  # noqa: E731
                if not run_scenario(scenario, run, display, args.work):
                    failed += 1
                prefix.kill()
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--holder", "--control", "--wine-run", "--tools", "--work"):
        parser.add_argument(name, type=Path, required=True)
    args = parser.parse_args()
    missing = missing_tool("openssl", app=args.app)
    scenarios = scenarios_for(args.app, (missing_file, tampered_control, complete_installation,
                                         held_open, stalled_transfer),
                              (complete_installation,))
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs these scenarios'}")
        return 77
    return run_scenarios(args, scenarios)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The removal by DovaniShopSetup.exe under Wine on a Korean system: the programs are installed
from the demo packages on the local update server, the database folder and the registry entries
are laid beside them, a program holds one installed file open, and the installer is started with
"/uninstall" and the folder, as the uninstall entry starts it.

Checked afterwards: the question and both closing messages were shown; the folder's files and
subfolders are gone except the Data folder with its .mdf and the file held open; the held file is
listed in DovaniDel.bat, whose run-once entry points to it; the product key keeps "guest" but
loses "path"; the uninstall entry is gone."""
import argparse
import select
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from program_files_test import (  # noqa: E402
    COMPLETED, SETUP_FOLDER, Installation, drive_c, expect_installed, run_scenarios)
from winedrive import (  # noqa: E402
    CAPTION, WINE32, WINE64, expect, missing_tool, same_text, scenarios_for)

QUESTION = "도바니 전문점 프로그램을 제거하시겠습니까?"
SOME_FILES_LEFT = ("도바니 전문점 프로그램 제거 도중 일부 파일이 삭제되지 않았습니다.\n재부팅하면 "
                   "지워지지만 지워지지 않을 경우 수동으로 제거하십시오.")
DONE = "도바니 전문점 프로그램 제거가 완료되었습니다."

PRODUCT_KEY = "HKLM\\SOFTWARE\\DovaniPOS\\DovaniShop"
UNINSTALL_ENTRY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DovaniShop"
RUN_ONCE = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"
HELD = "PosDemo.txt"


def reg(prefix, *command):
    """Wine's reg in the registry view of a 32-bit program, as the installer sees it; its output
    and whether it succeeded."""
    loader = WINE64 if prefix.windows_64bit else WINE32
    view = ["/reg:32"] if prefix.windows_64bit else []
    done = subprocess.run([loader, "reg", *command, *view], env=prefix.env(),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    return done.returncode == 0, done.stdout.decode("utf-8", "replace")


def lay_out_installation(prefix):
    data = drive_c(prefix) / "DovaniDemo" / "Data"
    data.mkdir(parents=True, exist_ok=True)
    (data / "DovaniShop_Data.mdf").write_bytes(b"database")
    (data / "DovaniShop_Log.ldf").write_bytes(b"log")
    for command in (["add", PRODUCT_KEY, "/v", "path", "/d", SETUP_FOLDER + "\\", "/f"],
                    ["add", PRODUCT_KEY, "/v", "guest", "/d", "1", "/f"],
                    ["add", UNINSTALL_ENTRY, "/v", "DisplayName", "/d", "도바니 전문점", "/f"],
                    ["add", RUN_ONCE, "/f"]):
        ok, _ = reg(prefix, *command)
        expect(ok, f"reg {' '.join(command)}")


def hold(args, prefix, path):
    holder = subprocess.Popen([prefix.wine_run, str(args.holder), path], env=prefix.env(),
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    ready, _, _ = select.select([holder.stdout], [], [], 300)
    expect(ready and holder.stdout.readline().strip() == b"held", "the holder holds the file")
    return holder


def uninstall(args, prefix, program=None, folder=SETUP_FOLDER + "\\"):
    """Starts `program` (the build's installer when none) with "/uninstall" and the folder, and
    answers the question and both closing messages."""
    app = prefix.start(program or args.app, "/uninstall", folder)
    driver = prefix.driver(args.driver)
    try:
        for text, answer in ((QUESTION, "예"), (SOME_FILES_LEFT, "확인"), (DONE, "확인")):
            shown = driver.wait_box(CAPTION, 300)
            expect(same_text(shown, text), f"box {shown!r} instead of {text!r}")
            driver("answer", answer)
        driver("wait-gone", 60000, limit=60)
        expect(app.wait(timeout=120) == 0, "the installer ends after the closing message")
    finally:
        driver.close()
        if app.poll() is None:
            app.kill()


def expect_removed(prefix):
    folder = drive_c(prefix) / "DovaniDemo"
    left = sorted(p.name for p in folder.iterdir())
    expect(left == ["Data", HELD], f"the folder holds {left}")
    expect(sorted(p.name for p in (folder / "Data").iterdir()) ==
           ["DovaniShop_Data.mdf", "DovaniShop_Log.ldf"], "the Data folder stays whole")

    batch = drive_c(prefix) / "windows" / "DovaniDel.bat"
    expect(batch.is_file(), "DovaniDel.bat was written")
    lines = batch.read_bytes().decode("cp949").split("\r\n")
    expect(lines == [f'del "{SETUP_FOLDER}\\{HELD}"', 'del "C:\\windows\\DovaniDel.bat"', ""],
           f"DovaniDel.bat reads {lines}")
    ok, out = reg(prefix, "query", RUN_ONCE, "/v", "DovaniDel.bat")
    expect(ok and '"C:\\windows\\DovaniDel.bat"' in out, f"the run-once entry: {out!r}")

    ok, _ = reg(prefix, "query", PRODUCT_KEY, "/v", "path")
    expect(not ok, "the product key keeps its path value")
    ok, out = reg(prefix, "query", PRODUCT_KEY, "/v", "guest")
    expect(ok and "1" in out, "the product key lost its guest value")
    ok, _ = reg(prefix, "query", UNINSTALL_ENTRY)
    expect(not ok, "the uninstall entry stays")


def uninstall_after_installation(args, prefix, server):
    server.publish()
    with Installation(args, prefix) as run:
        run.install_both_programs()
        run.driver.cancel_database_dialog()
        run.box(COMPLETED)
        run.wait_end()
    expect_installed(args, prefix, 1)
    lay_out_installation(prefix)
    holder = hold(args, prefix, SETUP_FOLDER + "\\" + HELD)
    try:
        uninstall(args, prefix)
        expect_removed(prefix)
    finally:
        if holder.poll() is None:
            holder.stdin.close()
            holder.wait(timeout=120)


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--holder", "--control", "--wine-run", "--tools", "--work"):
        parser.add_argument(name, type=Path, required=True)
    args = parser.parse_args()
    missing = missing_tool("openssl", app=args.app)
    scenarios = scenarios_for(args.app, (uninstall_after_installation,), ())
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs these scenarios'}")
        return 77
    return run_scenarios(args, scenarios)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A demo installation without a display: starts the installer under Wine in a private Xvfb
(DOVANI_UPDATE_SERVER must name the demo server), answers the notice of a 64-bit Windows, ticks
both programs (with --with-engine also SQL Server 2008 R2 and so the database files), types the
folder, presses "설치", saves a picture of the window before the install, of every message on
the way (installer-box-N.png) and of the completion message, answers them, and lists the files
that landed in the installation folder and in the Windows and system folders."""
import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from program_files_test import CAPTION, COMPLETED, SETUP_BUTTON, Installation, expect  # noqa: E402
from winedrive import Display, Prefix, end_on_signals  # noqa: E402

ENGINE_BOX, ENGINE_LABEL, ENGINE_LIST = 1020, 1021, 1022


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--wine-run", "--prefix", "--pictures"):
        parser.add_argument(name, type=Path, required=True)
    parser.add_argument("--folder", default="C:\\DovaniDemo")
    parser.add_argument("--with-engine", action="store_true")
    args = parser.parse_args()
    end_on_signals()
    with Display() as display, Prefix(args.wine_run, args.prefix, "ko_KR.UTF-8", display) as prefix:
        prefix.prepare(args.driver)  # a first run creates the prefix before anything else starts
        if args.with_engine:
            prefix.carry_windows7_frameworks()
        with Installation(args, prefix) as run:
            run.install_both_programs(args.folder, press=False)
            if args.with_engine:
                run.driver("click", ENGINE_LABEL)
                run.wait_controls(lambda c: c[ENGINE_BOX]["checked"] == "1", "engine ticked")
                run.driver("select", ENGINE_LIST, 0)
                run.wait_controls(lambda c: c[ENGINE_LIST]["selected"] == "0", "2008 R2 chosen")
            display.screenshot(args.pictures / "installer.png")
            run.driver("click", SETUP_BUTTON)
            # The messages on the way (the restart notice of SQL Server 2008 R2, the database's
            # connection), each in a picture, until the completion message.
            for number in range(1, 6):
                text = run.driver.wait_box(CAPTION, 600)
                if text == COMPLETED:
                    break
                display.screenshot(args.pictures / f"installer-box-{number}.png")
                print(f"message: {text}")
                run.driver("answer", "확인")
            display.screenshot(args.pictures / "installer-done.png")
            print(f"message: {text}")
            run.driver("answer", "확인")
            expect(text == COMPLETED, "the installation did not complete")
            run.wait_end()
    folder = prefix.path / "drive_c" / args.folder[3:].replace("\\", "/")
    print(f"installed into {args.folder} ({folder}):")
    for path in sorted(folder.rglob("*")):
        if path.is_file():
            print(f"  {path.relative_to(folder)}")
    for name in ("windows/DemoWindows.txt", "windows/syswow64/DemoSystem.txt",
                 "windows/system32/DemoSystem.txt"):
        if (prefix.path / "drive_c" / name).is_file():
            print(f"  C:/{name}")
    record = prefix.path / "drive_c" / "dovani-doubles" / "SQLEXPRWT_KOR.txt"
    if record.is_file():
        print(f"SQL Server setup (the double) ran with: {record.read_text(encoding='utf-8').strip()}")
    print(f"pictures: {args.pictures / 'installer.png'}, {args.pictures / 'installer-done.png'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

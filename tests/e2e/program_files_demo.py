#!/usr/bin/env python3
"""A demo installation without a display: starts the installer under Wine in a private Xvfb
(DOVANI_UPDATE_SERVER must name the demo server), answers the notice of a 64-bit Windows, ticks
both programs, types the folder, presses "설치", saves a picture of the window before the install
and one of the completion message, answers it, and lists the files that landed in the installation
folder and in the Windows and system folders."""
import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from program_files_test import CAPTION, COMPLETED, SETUP_BUTTON, Installation, expect  # noqa: E402
from winedrive import Display, Prefix, end_on_signals  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--wine-run", "--prefix", "--pictures"):
        parser.add_argument(name, type=Path, required=True)
    parser.add_argument("--folder", default="C:\\DovaniDemo")
    args = parser.parse_args()
    end_on_signals()
    with Display() as display, Prefix(args.wine_run, args.prefix, "ko_KR.UTF-8", display) as prefix:
        prefix.prepare(args.driver)  # a first run creates the prefix before anything else starts
        with Installation(args, prefix) as run:
            run.install_both_programs(args.folder, press=False)
            display.screenshot(args.pictures / "installer.png")
            run.driver("click", SETUP_BUTTON)
            text = run.driver.wait_box(CAPTION, 300)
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
    print(f"pictures: {args.pictures / 'installer.png'}, {args.pictures / 'installer-done.png'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

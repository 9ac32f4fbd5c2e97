#!/usr/bin/env python3
"""The payment network's module by DovaniShopSetup.exe under Wine on a Korean system, and its
removal: both programs and the KICC module are installed from the local update server (the
package holds a COM control and a registry file, packed with 7-Zip), then the installer's copy in
the Windows folder is started with "/uninstall" and the folder, as the uninstall entry says.

Checked after the installation: the package's files in the system folder and the installation
folder, the control registered, the registry file imported, "VANList.ini" listing the system
folder's files. Checked after the removal: what uninstall_test.py checks (the Data folder with its
.mdf, the file held open in DovaniDel.bat with its run-once entry, the product key with "guest",
both messages), and the module's files and the control's registration gone from the system
folder."""
import argparse
import re
import subprocess
import sys
from pathlib import Path, PureWindowsPath

sys.path.insert(0, str(Path(__file__).resolve().parent))
from program_files_test import (  # noqa: E402
    COMPLETED, SETUP_BUTTON, Installation, drive_c, expect_installed, run_scenarios)
from uninstall_test import (  # noqa: E402
    UNINSTALL_ENTRY, expect_removed, hold, lay_out_installation, reg, uninstall, HELD)
from winedrive import (  # noqa: E402
    WINE32, WINE64, expect, is_64bit_program, missing_tool, scenarios_for)

VAN_BOX, VAN_LABEL, VAN_LIST = 1014, 1015, 1016
KICC = 4  # its row in the VAN list
VAN_FILES = ("DovaniVan.ocx", "DovaniVan.reg")
VAN_CONTROL = VAN_FILES[0]
VAN_KEY = "HKLM\\SOFTWARE\\DovaniVanDemo"


def unix_path(prefix, windows_path):
    """The file in the prefix that a path on drive C: names (Wine keeps its own folders in lower
    case)."""
    path = PureWindowsPath(windows_path)
    expect(path.drive.upper() == "C:", f"{windows_path} is not on drive C:")
    found = drive_c(prefix)
    for part in path.parts[1:]:
        matches = [p for p in found.iterdir() if p.name.lower() == part.lower()]
        expect(matches, f"{windows_path} missing in the prefix")
        found = matches[0]
    return found


def system_folder(prefix):
    return drive_c(prefix) / prefix.system_folder


def imported_network(prefix):
    """The value the package's registry file set, in whichever registry view regedit wrote."""
    loader = WINE64 if prefix.windows_64bit else WINE32
    for view in ([], ["/reg:32"], ["/reg:64"]):
        done = subprocess.run([loader, "reg", "query", VAN_KEY, "/v", "Network", *view],
                              env=prefix.env(), stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=300)
        if done.returncode == 0:
            return done.stdout.decode("utf-8", "replace").split()[-1]
    return None


def install_programs_and_van(args, prefix):
    with Installation(args, prefix) as run:
        run.install_both_programs(press=False)
        run.driver("click", VAN_LABEL)
        run.wait_controls(lambda c: c[VAN_BOX]["checked"] == "1" and c[VAN_LIST]["enabled"] == "1",
                          "the VAN box ticked and its list enabled")
        run.driver("select", VAN_LIST, KICC)
        run.wait_controls(lambda c: c[VAN_LIST]["selected"] == str(KICC), "KICC chosen")
        run.driver("click", SETUP_BUTTON)
        run.driver.cancel_database_dialog()
        run.box(COMPLETED)
        run.wait_end()


def expect_van_installed(prefix, folder):
    system = system_folder(prefix)
    for place in (system, folder):
        for name in VAN_FILES:
            expect((place / name).is_file(), f"{name} missing in {place}")
    expect((system / (VAN_CONTROL + ".registered")).is_file(), "the VAN control was not registered")
    expect(imported_network(prefix) == "KICC", "the package's registry file was not imported")
    lines = (folder / "VANList.ini").read_bytes().decode("cp949").split("\r\n")
    system_windows = "C:\\" + prefix.system_folder.replace("/", "\\")
    listed = sorted(line.lower() for line in lines[1:-1])
    expect(lines[0] == "[KICC]" and lines[-1] == "" and
           listed == sorted(f"{system_windows}\\{name}".lower() for name in VAN_FILES),
           f"VANList.ini reads {lines}")


def uninstall_command(prefix):
    """The installer's copy and the folder, from the uninstall entry."""
    ok, out = reg(prefix, "query", UNINSTALL_ENTRY, "/v", "UninstallString")
    expect(ok, "no uninstall entry")
    found = re.search(r'REG_SZ\s+(.+?) /uninstall "([^"]+)"', out)
    expect(found, f"the uninstall entry reads {out!r}")
    program, folder = found.groups()
    expect(PureWindowsPath(program).parent == PureWindowsPath("C:\\windows"),
           f"the entry starts {program}, not the copy in the Windows folder")
    return unix_path(prefix, program), folder


def sevenzip(args):
    """The 7-Zip of the program's own kind: the x64 build of 7zip-bin for the 64-bit test build,
    which starts where 32-bit programs cannot."""
    kind = "x64" if is_64bit_program(args.app) else "ia32"
    return args.sevenzip_bin / "win" / kind / "7za.exe"


def van_installed_and_removed(args, prefix, server):
    server.publish("--van", "KICC", "--sevenzip", str(sevenzip(args)))
    install_programs_and_van(args, prefix)
    expect_installed(args, prefix, 1)
    program, folder = uninstall_command(prefix)
    expect_van_installed(prefix, unix_path(prefix, folder))
    lay_out_installation(prefix)
    holder = hold(args, prefix, folder + HELD)
    try:
        uninstall(args, prefix, program, folder)
        expect_removed(prefix)
        system = system_folder(prefix)
        for name in (*VAN_FILES, VAN_CONTROL + ".registered"):
            expect(not (system / name).exists(), f"{name} stays in the system folder")
    finally:
        if holder.poll() is None:
            holder.stdin.close()
            holder.wait(timeout=120)


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--holder", "--control", "--wine-run", "--tools", "--work",
                 "--sevenzip-bin"):
        parser.add_argument(name, type=Path, required=True)
    args = parser.parse_args()
    missing = missing_tool("openssl", "7zz", app=args.app)
    if not missing and not sevenzip(args).is_file():
        missing = f"no 7za.exe at {sevenzip(args)} (tools/install-deps.sh installs it)"
    scenarios = scenarios_for(args.app, (van_installed_and_removed,), ())
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs these scenarios'}")
        return 77
    return run_scenarios(args, scenarios)


if __name__ == "__main__":
    sys.exit(main())

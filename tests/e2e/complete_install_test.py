#!/usr/bin/env python3
"""One complete installation from DovaniShopSetup.exe under Wine on a Korean Windows 7 that carries
.NET Framework 3.5 and PowerShell, as every Windows 7 does: the back-office and POS programs,
SQL Server 2008 R2 and the suite's database selected, run as Administrator, ending with the
completion message. Every vendor package the chain fetches on that Windows is a test double or a
small stand-in file served by the local update server:

- the engine's setup (the generic setup double), 7-Zip (the real Windows "7za.exe"), the SQL
  Server stand-in for the database steps and for the connection test of the environment step,
  which then shows no settings dialog;
- the Korean font collection (a stand-in file), the themes archive, the remote-support control
  (the demo COM control under its name) with its .inf file, both Flash players (setup doubles
  recording their command lines), the two run-time libraries, and a registry file among the
  program files;
- netsh and the updater: the recording double of tests/e2e/call_recorder.c.

Afterwards the test reads what each step left: the engine's command line and port, the database
files and statements, the font file and its entries, the themes, the registered control, the
libraries in the Windows folder, the imported and removed registry file, the uninstall entry, the
product key, Config.ini, the shortcuts, the installer's copy and netsh's command lines."""
import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from environment_test import (  # noqa: E402
    expect_calls, expect_config, expect_registration, expect_shortcuts, hive_values, place_recorder)
from program_files_test import Installation, drive_c  # noqa: E402
from sql_engine_test import (  # noqa: E402
    As, COMPLETED, DATABASE_BOX, DATABASE_FILES, ENGINE_BOX, ENGINE_PACKAGES, NET_LIB_TCP,
    choose_2008r2, expected_parameters, expected_statements, fresh_work, masked,
    missing_for_database, parse_arguments, read_record, registry_value, run_in_one_prefix,
    write_description)
from winedrive import (  # noqa: E402
    CAPTION, FORM_CLASS, expect, is_64bit_program, scenarios_for)

ENGINE_NAME = "Microsoft SQL Server 2008 R2 Express Edition"
BACK_BOX, POS_BOX, DATABASE_LABEL = 1010, 1012, 1024
FONT_FILE = "hmfmmuex.ttc"
FONT_NAME = "휴먼모음T & 휴먼엑스포 (TrueType)"
FONTS_KEY = "Microsoft\\Windows NT\\CurrentVersion\\Fonts"
THEME_FILE = "Dovani Demo.theme"
CONTROL_FILES = ("ezHelpClientCotrol.ocx", "ezHelpClient.inf")
FLASH_PACKAGES = ("install_flash_player_ax.exe", "install_flash_player.exe")
LIBRARIES = ("MSVCP71.dll", "MSVCR71.dll")
REGISTRY_FILE = "DovaniDemo.reg"
IMPORTED_KEY = "Software\\DovaniDemo\\Imported"


def stand_in_bytes(name):
    return f"{name}: stand-in of a vendor's file for the complete installation\r\n".encode("utf-8")


def flash_description(args, name):
    path = args.work / f"{name}.txt"
    path.write_text(f"record=C:\\dovani-doubles\\{name}.txt\nexit=0\n", encoding="utf-8")
    return path


def write_extras(args):
    """The files served beside the doubles: name and path of each."""
    folder = args.work / "extras"
    shutil.rmtree(folder, ignore_errors=True)
    (folder / "themes").mkdir(parents=True)
    files = {}
    for name in (FONT_FILE, CONTROL_FILES[1], *LIBRARIES):
        files[name] = folder / name
        files[name].write_bytes(stand_in_bytes(name))
    files[CONTROL_FILES[0]] = args.control
    (folder / "themes" / THEME_FILE).write_bytes(stand_in_bytes(THEME_FILE))
    files["Themes.7z"] = folder / "Themes.7z"
    subprocess.run(["7zz", "a", "-t7z", "-bd", "-y", str(files["Themes.7z"]), THEME_FILE],
                   cwd=folder / "themes", check=True, stdout=subprocess.DEVNULL, timeout=120)
    registry = folder / REGISTRY_FILE
    registry.write_bytes(("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + IMPORTED_KEY + "]\r\n"
                          '"By"="DovaniShopSetup"\r\n\r\n').encode("ascii"))
    return files, registry


def publish(args, prefix, server):
    kind = "x64" if is_64bit_program(args.app) else "ia32"
    engine = write_description(args, prefix)
    files, registry = write_extras(args)
    server.publish("--programs", str(args.recorder),
                   "--sevenzip", str(args.sevenzip_bin / "win" / kind / "7za.exe"),
                   "--double-program", str(args.double),
                   *(f"--double={name}={engine}" for name in ENGINE_PACKAGES),
                   *(f"--double={name}={flash_description(args, name)}" for name in FLASH_PACKAGES),
                   *(f"--common-file={name}={path}" for name, path in files.items()),
                   f"--program-file={REGISTRY_FILE}={registry}")
    return files


def select_everything(run):
    """Both programs, the database files, then the engine with 2008 R2, and 설치."""
    run.install_both_programs(press=False)
    run.driver("click", DATABASE_LABEL)
    run.wait_controls(lambda c: c[DATABASE_BOX]["checked"] == "1", "database files ticked")
    choose_2008r2(run)


def software_values(args, prefix, key):
    """A key under HKEY_LOCAL_MACHINE\\Software in the view the installer's build writes."""
    view = "Software\\Wow6432Node\\" if prefix.windows_64bit and args.app_is_i686 else "Software\\"
    return hive_values(prefix, "system.reg", view + key) or {}


def expect_database(args, prefix, standin):
    computer = os.uname().nodename.split(".")[0].upper()
    records = read_record(prefix)
    expect(records == [expected_parameters(computer, "Administrator")],
           f"the engine's setup was called with {records!r}")
    port = registry_value(prefix, NET_LIB_TCP, "TcpPort")
    expect(port == "4171", f"the engine's port entry is {port!r}")
    for name in DATABASE_FILES:
        unpacked = drive_c(prefix) / "DovaniDemo" / "Data" / name
        expect(unpacked.is_file() and unpacked.read_bytes().startswith(name.encode("ascii")),
               f"{name} not unpacked into the data folder")
    events = standin.events()
    batches = [masked(e["text"], args.login_sha256) for e in events if e["event"] == "batch"]
    expect(batches == expected_statements(args.login_name),
           "the stand-in received other statements:\n" + "\n".join(batches))
    logins = [e for e in events if e["event"] == "login"]
    # The environment step's test of the suite's settings logs in last, as 'sa'.
    expect(logins and logins[-1]["user"] == "sa" and not logins[-1]["integrated"],
           f"the connection test of the settings: {logins[-1:]}")


def expect_fonts(args, prefix, files):
    font = drive_c(prefix) / "windows" / "Fonts" / FONT_FILE
    expect(font.is_file() and font.read_bytes() == files[FONT_FILE].read_bytes(),
           f"{FONT_FILE} in the fonts folder")
    listed = software_values(args, prefix, FONTS_KEY).get(FONT_NAME)
    expect(listed == FONT_FILE, f"the font list names {listed!r} for the font")
    for hive in ("user.reg", "userdef.reg"):
        desktop = hive_values(prefix, hive, "Control Panel\\Desktop") or {}
        smoothing = (desktop.get("FontSmoothing"), desktop.get("FontSmoothingType"))
        expect(smoothing == ("2", 2), f"font smoothing {smoothing} in {hive}")


def expect_extras(prefix, files):
    windows = drive_c(prefix) / "windows"
    themes = [p for p in windows.iterdir() if p.name.lower() == "resources"]
    theme = themes and next((p for p in themes[0].iterdir() if p.name.lower() == "themes"), None)
    expect(theme and (theme / THEME_FILE).read_bytes() == stand_in_bytes(THEME_FILE),
           "the themes unpacked into the Windows folder")
    controls = windows / "Downloaded Program Files"
    for name in CONTROL_FILES:
        expect((controls / name).read_bytes() == files[name].read_bytes(), f"{name} in {controls}")
    expect((controls / (CONTROL_FILES[0] + ".registered")).is_file(), "the control registered")
    for name in FLASH_PACKAGES:
        record = drive_c(prefix) / "dovani-doubles" / f"{name}.txt"
        calls = record.read_text(encoding="utf-8").splitlines() if record.exists() else []
        expect(calls == ["-install"], f"{name} was called with {calls!r}")
    # Windows 7 keeps these libraries in the Windows folder.
    for name in LIBRARIES:
        placed = [p for p in windows.iterdir() if p.name.lower() == name.lower()]
        expect(placed and placed[0].read_bytes() == files[name].read_bytes(),
               f"{name} in the Windows folder")
    imported = hive_values(prefix, "user.reg", IMPORTED_KEY) or {}
    expect(imported.get("By") == "DovaniShopSetup", f"the registry file imported: {imported}")
    expect(not (drive_c(prefix) / "DovaniDemo" / REGISTRY_FILE).exists(),
           "the imported registry file removed from the installation folder")


def everything_on_windows7(args, prefix, server, standin):
    files = publish(args, prefix, server)
    place_recorder(args, prefix)
    with As("Administrator"), Installation(args, prefix) as run:
        select_everything(run)
        text = run.driver.wait_box(CAPTION, 1200)
        expect(text == COMPLETED, f"box {text!r} instead of the completion message")
        run.driver.wait_window(FORM_CLASS, CAPTION)
        controls = run.driver.controls()
        for box in (BACK_BOX, POS_BOX, ENGINE_BOX, DATABASE_BOX):
            state = (controls[box]["checked"], controls[box]["enabled"])
            expect(state == ("1", "0"), f"box {box} is {state}, not ticked and disabled")
        run.driver("answer", "확인")
        run.wait_end()
    prefix.kill()  # the registry reaches the hive files
    expect_database(args, prefix, standin)
    expect_fonts(args, prefix, files)
    expect_extras(prefix, files)
    expect_registration(args, prefix)
    expect_config(prefix, "127.0.0.1", "DovaniShop")
    expect_shortcuts(prefix)
    expect_calls(prefix, ENGINE_NAME)


def prepare_windows7(prefix):
    prefix.as_windows7_workstation()
    prefix.carry_windows7_frameworks()
    prefix.carry_default_user_desktop()


def main():
    args = parse_arguments("--recorder")
    missing = missing_for_database(args)
    scenarios = scenarios_for(args.app, (everything_on_windows7,), ())
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs this scenario'}")
        return 77
    args.app_is_i686 = not is_64bit_program(args.app)
    fresh_work(args, "prefix-ko")
    # Wine runs the recording double instead of its own netsh and makes no desktop menu entries
    # for the shortcuts.
    os.environ["WINEDLLOVERRIDES"] = "mscoree,mshtml=;netsh.exe=n;winemenubuilder.exe=d"
    return run_in_one_prefix(args, scenarios, prepare_windows7, local=True)


if __name__ == "__main__":
    sys.exit(main())

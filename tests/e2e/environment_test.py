#!/usr/bin/env python3
"""The environment registration of DovaniShopSetup.exe under Wine on a Korean system: the suite's
programs installed from the local update server, then the firewall rules, the installer's copy in
the Windows folder, the uninstall entry, the product key, Config.ini and the shortcuts.

- programs only: the database settings dialog opens with the defaults and the focus in the server
  field (a picture of it is saved); the server typed cannot be reached, so the dialog asks; "아니요"
  keeps it open, "예" takes the values as typed into Config.ini (code page 949). netsh and the
  updater are recording doubles in the prefix, so the test reads their exact command lines.

A scenario is one function; the list in main() takes more (an installation with the engine and
the database once their doubles exist)."""
import argparse
import os
import re
import shutil
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from program_files_test import SETUP_FOLDER, Installation, Server, drive_c  # noqa: E402
from winedrive import (  # noqa: E402
    CAPTION, DB_CAPTION, DB_FORM_CLASS, Display, DriverError, Prefix, end_on_signals, expect, missing_tool,
    run_scenario, same_text, scenarios_for)

COMPLETED = "도바니 전문점 설치가 완료 되었습니다."
UNREACHABLE = "입력한 데이터베이스 서버로 접속할 수 없습니다.\n입력한 값을 그냥 적용하시겠습니까?"
DB_IP_EDIT, DB_NAME_EDIT, DB_NAME_LABEL, OK_BUTTON, CANCEL_BUTTON = 2004, 2005, 2003, 2006, 2007
# Port 1 of this machine refuses at once; the rest would change a connection string that did
# not quote it.
TYPED_SERVER = "127.0.0.1,1;Database={master}"
TYPED_DATABASE = "Dovani Shop"

UNINSTALL_KEY = "Microsoft\\Windows\\CurrentVersion\\Uninstall\\DovaniShop"
PRODUCT_KEY = "DovaniPOS\\DovaniShop"
PROGRAMS = [("DovaniShop.exe", "도바니 전문점 관리"), ("DovoRAR.exe", "도바니 전문점 POS"),
            ("Demon.exe", "도바니 전문점 POS Demon")]


def hive_values(prefix, hive, key):
    """The values of a key as a hive file of the prefix ("system.reg", "user.reg", "userdef.reg")
    holds them after wineserver has written them out; None when the key is not there."""
    text = (prefix.path / hive).read_text(encoding="utf-8", errors="replace")
    # the hive files double every backslash of a key's name
    name = key.replace("\\", "\\\\")
    match = re.search(r"^\[" + re.escape(name) + r"\] \d+\n(.*?)(?:\n\n|\Z)", text, re.S | re.M | re.I)
    if not match:
        return None
    return dict(parse_value(line) for line in match.group(1).splitlines() if line.startswith('"'))


def registry_values(prefix, key):
    """The values of a key under HKEY_LOCAL_MACHINE\\Software (the 32-bit view on a 64-bit
    Windows, where it has the key)."""
    for view in ("Software\\Wow6432Node\\", "Software\\"):
        values = hive_values(prefix, "system.reg", view + key)
        if values is not None:
            return values
    return None


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            if text[i + 1] == "x":
                digits = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:]).group(0)
                out.append(chr(int(digits, 16)))
                i += 2 + len(digits)
                continue
            out.append(text[i + 1])
            i += 2
            continue
        out.append(text[i])
        i += 1
    return "".join(out)


def parse_value(line):
    name, _, value = line.partition("=")
    name = unescape(name.strip('"'))
    if value.startswith("dword:"):
        return name, int(value[6:], 16)
    return name, unescape(value[1:-1]) if value.startswith('"') else value


def recorded_calls(prefix):
    log = drive_c(prefix) / "windows" / "recorded-calls.txt"
    if not log.exists():
        return []
    return [line.split("|", 1) for line in log.read_text(encoding="utf-8").splitlines()]


def place_recorder(args, prefix):
    """The recording double answers for netsh: it goes where a program of the installer's build
    looks for netsh, and Wine runs it instead of its own."""
    system = prefix.system_folder if args.app_is_i686 else "windows/system32"
    shutil.copyfile(args.recorder, drive_c(prefix) / system / "netsh.exe")
    (drive_c(prefix) / "windows" / "recorded-calls.txt").unlink(missing_ok=True)


def find_links(prefix, name):
    return [p for p in drive_c(prefix).rglob(name + ".lnk")]


def answering_controls(driver, seconds=120):
    """The controls of a window that has just opened: a thread that was busy for a while before
    counts as hung until the window's own loop has run."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            return driver.controls()
        except DriverError as error:
            if "does not answer" not in str(error) or time.monotonic() > deadline:
                raise
            time.sleep(0.5)


def fill_database_dialog(run, screenshot):
    d = run.driver
    d.wait_window(DB_FORM_CLASS, DB_CAPTION, 300)
    c = answering_controls(d)
    expect(c[DB_IP_EDIT]["text"] == "127.0.0.1", f"server field {c[DB_IP_EDIT]['text']!r}")
    expect(c[DB_NAME_EDIT]["text"] == "DovaniShop", f"database field {c[DB_NAME_EDIT]['text']!r}")
    expect(c[DB_NAME_LABEL]["text"] == "ＤＢ 이름", "the full-width label")
    expect(c[OK_BUTTON]["enabled"] == "1", "확인 enabled with both fields filled")
    expect(d("focused") == [f"id={DB_IP_EDIT}"], "the focus in the server field at the start")
    screenshot()
    d("set-text", DB_IP_EDIT, TYPED_SERVER)
    d("set-text", DB_NAME_EDIT, TYPED_DATABASE)
    d("key", DB_IP_EDIT, 40)  # Down: on to the database field
    run.wait_controls(lambda _: d("focused") == [f"id={DB_NAME_EDIT}"], "Down moves the focus")
    d("click", OK_BUTTON)
    text = d.wait_box(DB_CAPTION, 120)
    expect(same_text(text, UNREACHABLE), f"box {text!r} instead of the unreachable question")
    d("answer", "아니요")
    run.wait_controls(lambda c: c[OK_BUTTON]["enabled"] == "1" and c[CANCEL_BUTTON]["enabled"] == "1",
                      "both buttons usable again after 아니요")
    expect(d("focused") == [f"id={DB_IP_EDIT}"], "the focus back in the server field")
    d("click", OK_BUTTON)
    text = d.wait_box(DB_CAPTION, 120)
    expect(same_text(text, UNREACHABLE), f"box {text!r} instead of the unreachable question")
    d("answer", "예")
    d("wait-gone", 60000, limit=60)


def expect_config(prefix, server, database):
    """Config.ini with every key the installer writes, the database keys holding these values."""
    config = drive_c(prefix) / "DovaniDemo" / "Config.ini"
    data = config.read_bytes()
    expect(not data.startswith((b"\xff\xfe", b"\xef\xbb\xbf")), "Config.ini in the system code page")
    expect("[공통]".encode("cp949") in data, "the Hangul section name in code page 949")
    lines = [line for line in data.decode("cp949").splitlines() if line.strip()]
    user = [line for line in lines if line.startswith("DB_USER=")]
    expect(len(user) == 1 and len(user[0]) > len("DB_USER="), "DB_USER holds the login name")
    expected = ["[공통]", f"DB_IP={server}", "DB_PORT=4171", f"DB_NAME={database}",
                user[0], "매장코드=0001", "[POS]", "POS_IP=127.0.0.1", "[MAIN]", "OKCASHBAG=0",
                "[FTP]", "UPDATE=1"]
    expect(lines == expected, f"Config.ini holds {lines[:4]}... instead of the expected keys")


def expect_registration(args, prefix):
    folder = SETUP_FOLDER + "\\"
    copy = "C:\\windows\\DovaniShopSetup.exe"
    installed = drive_c(prefix) / "windows" / "DovaniShopSetup.exe"
    expect(installed.read_bytes() == args.app.read_bytes(), "the installer's copy in the Windows folder")
    entry = registry_values(prefix, UNINSTALL_KEY)
    expect(entry is not None, "the uninstall entry")
    version = entry.get("DisplayVersion", "")
    expect(re.fullmatch(r"\d+\.\d+", version), f"DisplayVersion {version!r}")
    expected = {"DisplayName": "도바니 전문점", "DisplayIcon": copy, "Publisher": "도바니포스",
                "UninstallString": f'{copy} /uninstall "{folder}" Shop', "NoModify": 1, "NoRepair": 1}
    for name, value in expected.items():
        expect(str(entry.get(name, "")).lower() == str(value).lower(),
               f"uninstall entry {name}: {entry.get(name)!r} instead of {value!r}")
    product = registry_values(prefix, PRODUCT_KEY)
    expect(product and product.get("path") == folder, f"product key path {product}")
    expect(product.get("guest") == "Demo", "product key guest")


def expect_shortcuts(prefix):
    for name, on_desktop in (("도바니 전문점 관리", True), ("도바니 전문점 POS", True),
                             ("도바니 전문점 제거", False)):
        links = [str(p) for p in find_links(prefix, name)]
        grouped = [p for p in links if os.sep.join(["도바니포스", "도바니 전문점"]) in p]
        desktop = [p for p in links if "Desktop" in p]
        expect(len(grouped) == 1, f"{name} in the program group: {links}")
        expect(len(desktop) == (1 if on_desktop else 0), f"{name} on the desktop: {links}")


def expect_calls(prefix, engine=None):
    """netsh's command lines: the port rules for the engine when one was installed, then both
    rules of each program; and the updater started once."""
    calls = recorded_calls(prefix)
    netsh = [arguments for program, arguments in calls if program.lower() == "netsh.exe"]
    expected = []
    if engine:
        expected = [f'advfirewall firewall add rule name="{engine}" dir={direction} action=allow '
                    'protocol=TCP localport=4171' for direction in ("in", "out")]
    for file, rule in PROGRAMS:
        for direction in ("in", "out"):
            expected.append(f'advfirewall firewall add rule name="{rule}" dir={direction} '
                            f'action=allow program="{SETUP_FOLDER}\\{file}" enable=yes')
    expect(netsh == expected, f"netsh was called with {netsh}")
    updater = [arguments for program, arguments in calls if program.lower() == "updater.exe"]
    expect(updater == [""], f"the updater started once without arguments: {updater}")


def programs_only(args, prefix, server, display):
    server.publish("--programs", str(args.recorder))
    place_recorder(args, prefix)
    with Installation(args, prefix) as run:
        run.install_both_programs()
        fill_database_dialog(run, lambda: display.screenshot(args.work / "database-dialog.png"))
        run.driver.wait_window("TSetupMainForm", CAPTION)
        text = run.driver.wait_box(CAPTION, 300)
        expect(text == COMPLETED, f"box {text!r} instead of the completion message")
        run.driver("answer", "확인")
        run.wait_end()
    prefix.kill()  # the registry reaches system.reg
    expect_config(prefix, TYPED_SERVER, TYPED_DATABASE)
    expect_registration(args, prefix)
    expect_shortcuts(prefix)
    expect_calls(prefix)


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--control", "--recorder", "--wine-run", "--tools", "--work"):
        parser.add_argument(name, type=Path, required=True)
    args = parser.parse_args()
    missing = missing_tool("openssl", app=args.app)
    scenarios = scenarios_for(args.app, (programs_only,), ())
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs these scenarios'}")
        return 77
    args.app_is_i686 = not __import__("winedrive").is_64bit_program(args.app)
    args.work = args.work.resolve()
    shutil.rmtree(args.work / "prefix-ko", ignore_errors=True)
    args.work.mkdir(parents=True, exist_ok=True)
    end_on_signals()
    # Wine runs the recording double instead of its own netsh, and makes no desktop menu entries
    # on this machine for the shortcuts; FreeTDS tries one protocol version only.
    os.environ["WINEDLLOVERRIDES"] = "mscoree,mshtml=;netsh.exe=n;winemenubuilder.exe=d"
    os.environ["TDSVER"] = "7.4"
    failed = 0
    with Display() as display, Server(args) as server:
        os.environ["DOVANI_UPDATE_SERVER"] = server.address
        with Prefix(args.wine_run, args.work / "prefix-ko", "ko_KR.UTF-8", display) as prefix:
            prefix.prepare(args.driver)
            for scenario in scenarios:
                run = lambda: scenario(args, prefix, server, display)  # noqa: E731
                if not run_scenario(scenario, run, display, args.work):
                    failed += 1
                prefix.kill()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

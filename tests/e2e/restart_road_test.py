#!/usr/bin/env python3
"""The run that needs a restart of Windows, from DovaniShopSetup.exe under Wine on a Korean
Windows XP (XP x64 in a 64-bit prefix), against the local update server: both programs and SQL
Server 2008 R2 chosen, every vendor package played by the setup double. Two roads, each in a
prefix of its own: through the window, and unattended (/SILENT /OPTION= /FOLDER=).

- first start: the restart is announced, .NET Framework 3.5, its hotfix, Windows Installer 4.5
  (where the system folder has none) and PowerShell 1.0 run with their parameters, then the
  selection and the folder are saved in the product key, the run-once entry names the installer
  in double quotes, the restart is requested (under Wine the request is counted, not carried
  out) and the installer ends before the engine (unattended: with exit code 1641, and the
  run-once command carries /SILENT);
- second start, with the run-once entry's command as Windows would start it after the logon:
  the saved selection comes back by itself, nothing already installed runs again, the engine,
  the database and the program files are installed, the completion message follows (unattended:
  exit code 0), and the saved state is gone.

The database steps reach the SQL Server stand-in as in sql_engine_test.py."""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from program_files_test import (  # noqa: E402
    Installation, Server, drive_c, expect_installed)
from silent_test import run_unattended  # noqa: E402
from sql_engine_test import (  # noqa: E402
    As, ENGINE_PACKAGES, RECORD as ENGINE_RECORD, SqlStandIn, choose_2008r2, expected_parameters,
    fresh_work, missing_for_database, parse_arguments, windows_path, write_description)
from winedrive import (  # noqa: E402
    CAPTION, WINESERVER, Display, Prefix, expect, is_64bit_program, run_scenario, same_text,
    scenarios_for)

COMPLETED = "도바니 전문점 설치가 완료 되었습니다."
ANNOUNCED = ("'Microsoft SQL Server 2008 R2 Express Edition' 설치에 필요한\n'Microsoft Windows "
             "PowerShell'을 설치하는 도중 시스템이 재부팅됩니다.\n재부팅 후 설치 프로그램이 "
             "자동으로 실행되지 않으면 다시 실행하십시오.")
RESTARTING = ("지금 'Microsoft Windows'를 재시작 해야합니다.\n열려있는 모든 프로그램을 닫고 "
              "'확인'을 눌러 주십시오.")

SETUP_FOLDER = "C:\\DovaniDemo"
PRODUCT_KEY = "Software\\DovaniPOS\\DovaniShop"
RUN_ONCE_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"
RUN_ONCE_NAME = "DovaniMart Setup"
LAYERS_KEY = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"
RESTART_RECORD_KEY = "Software\\Wine\\DovaniPOS"
# Both programs, no VAN module, SQL Server 2008 R2 (row 0) with the database files that a new
# engine always gets.
SAVED_OPTION = "110   101"
DOUBLES = "dovani-doubles"
# The exit code of an unattended run that leaves Windows restarting.
RESTARTING_CODE = 1641

FRAMEWORK = "/passive /norestart /lang:KOR"
HOTFIX = "/passive /norestart"
QUIET = "/quiet /norestart"
# The XP rows of the package tables: (name, parameters, what the package leaves).
NET_KEY = "HKLM\\SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5"
NET_FILE = "%windir%\\Microsoft.NET\\Framework\\v3.5\\Microsoft.Build.Tasks.v3.5.dll"
POWERSHELL_VALUE = "dword=HKLM\\SOFTWARE\\Microsoft\\PowerShell\\1|Install|1"


def prerequisite_packages(windows_64bit):
    """The packages a 32-bit Windows XP (5.1) or a Windows XP x64 (5.2) gets, in their order."""
    if windows_64bit:
        return ("dotnetfx35.exe", "NDP35SP1-KB958484-x64.exe",
                "WindowsServer2003-KB942288-v4-x64.exe",
                "WindowsServer2003.WindowsXP-KB926139-v2-x64-ENU.exe")
    return ("dotnetfx35.exe", "NDP35SP1-KB958484-x86.exe", "WindowsXP-KB942288-v3-x86.exe",
            "WindowsXP-KB926140-v5-x86-KOR.exe")


def descriptions(args, prefix):
    """Each served package's description: its record, and what the real package leaves for the
    detection (read in the 32-bit view, from the system folder a 32-bit program sees)."""
    library = windows_path(args.installer_library)
    msi = f"%windir%\\{prefix.system_folder.split('/')[-1]}\\msi.dll"
    work = {
        "dotnetfx35.exe": [f"key={NET_KEY}", f"copy={library}|{NET_FILE}"],
        "NDP35SP1-KB958484-x86.exe": [],
        "NDP35SP1-KB958484-x64.exe": [],
        "WindowsXP-KB942288-v3-x86.exe": [f"copy={library}|{msi}"],
        "WindowsServer2003-KB942288-v4-x86.exe": [f"copy={library}|{msi}"],
        "WindowsServer2003-KB942288-v4-x64.exe": [f"copy={library}|{msi}"],
        "WindowsXP-KB926140-v5-x86-KOR.exe": [POWERSHELL_VALUE],
        "WindowsServer2003-KB926140-v5-x86-KOR.exe": [POWERSHELL_VALUE],
        "WindowsServer2003.WindowsXP-KB926139-v2-x64-ENU.exe": [POWERSHELL_VALUE],
    }
    paths = []
    for name, lines in work.items():
        path = args.work / f"{name}.double.txt"
        path.write_text("\n".join([f"record=C:\\{DOUBLES}\\{name}.txt", *lines, "exit=0", ""]),
                        encoding="utf-8")
        paths.append((name, path))
    engine = write_description(args, prefix)
    return paths + [(name, engine) for name in ENGINE_PACKAGES]


def publish(args, prefix, server):
    kind = "x64" if is_64bit_program(args.app) else "ia32"
    server.publish("--sevenzip", str(args.sevenzip_bin / "win" / kind / "7za.exe"),
                   "--double-program", str(args.double),
                   *(f"--double={name}={path}" for name, path in descriptions(args, prefix)))


def records(prefix):
    """Each double's recorded parameters by the name of its record (the package's, the engine's
    own)."""
    folder = drive_c(prefix) / DOUBLES
    if not folder.is_dir():
        return {}
    return {path.stem: path.read_text(encoding="utf-8").splitlines() for path in folder.glob("*.txt")}


def unescape(text):
    """A quoted string of Wine's registry files, without its quotes."""
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)",
                  lambda m: (chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" and len(m.group(1)) > 1
                             else {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(m.group(1), m.group(1))),
                  text)


def registry_values(prefix, hive, key):
    """The values of one key in system.reg or user.reg (written out by wineserver as it ends):
    {name: str for a string, int for a DWORD}, or None when the key is not there."""
    lines = (prefix.path / hive).read_text(encoding="utf-8", errors="replace").splitlines()
    joined, values, inside = [], None, False
    for line in lines:
        if joined and joined[-1].endswith("\\") and not joined[-1].endswith("\\\\"):
            joined[-1] = joined[-1][:-1] + line.lstrip()
        else:
            joined.append(line)
    for line in joined:
        if line.startswith("["):
            inside = unescape(line[1:line.rindex("]")]).lower() == key.lower()
            if inside:
                values = {}
            continue
        match = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line) if inside else None
        if not match:
            continue
        name, data = unescape(match.group(1)), match.group(2)
        if data.startswith('"') and data.endswith('"'):
            values[name] = unescape(data[1:-1])
        elif data.startswith("dword:"):
            values[name] = int(data[6:], 16)
    return values


def machine_key(prefix, key):
    """Where a 32-bit program's HKEY_LOCAL_MACHINE key lies in system.reg."""
    return key.replace("Software\\", "Software\\Wow6432Node\\", 1) if prefix.windows_64bit else key


def fixed_file_version(path):
    """The file version of a PE file's version resource, (major, minor, release, build)."""
    data = path.read_bytes()
    start = data.find("VS_VERSION_INFO".encode("utf-16-le"))
    at = data.find(b"\xbd\x04\xef\xfe", start) if start >= 0 else -1
    if at < 0:
        return None
    high, low = struct.unpack("<II", data[at + 8:at + 16])
    return high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF


def kernel_hides_xp(prefix):
    """Why this prefix cannot pass for Windows XP, or None. The installer takes the true Windows
    version from kernel32.dll in its system folder, and Wine carries its own (10.0) there
    whatever version the prefix reports; a prefix whose 32-bit side Wine did not populate has
    none, and the version query alone counts."""
    kernel = drive_c(prefix) / prefix.system_folder / "kernel32.dll"
    version = fixed_file_version(kernel) if kernel.is_file() else None
    if version and version[0] != 5:
        return f"kernel32.dll in the system folder is version {'.'.join(map(str, version[:2]))}"
    return None


def carry_xp_wmi(prefix):
    """Gives the prefix the WMI library that every Windows XP has in its system folder's Wbem
    folder and Wine lacks; the firewall commands of Windows XP need it."""
    library = drive_c(prefix) / prefix.system_folder / "wbem" / "framedyn.dll"
    library.parent.mkdir(parents=True, exist_ok=True)
    if not library.exists():
        library.write_bytes(b"MZ")


def run_once_command(command, app, switches):
    """The program and arguments the run-once command names, checked against the installer that
    wrote it: the program in double quotes, then the switches of an unattended run."""
    expect(command == f'"{windows_path(app)}"{switches}', f"run-once command {command!r}")
    return Path("/" + command[1:].split('"')[0][3:].replace("\\", "/")), switches.split()


def choose_in_window(args, prefix):
    """Chooses both programs and SQL Server 2008 R2; the run ends with the restart."""
    with Installation(args, prefix) as run:
        run.install_both_programs(SETUP_FOLDER, press=False)
        choose_2008r2(run)
        for expected in (ANNOUNCED, RESTARTING):
            text = run.driver.wait_box(CAPTION, 600)
            expect(same_text(text, expected), f"box {text!r} instead of {expected!r}")
            run.driver("answer", "확인")
        run.wait_end()


def resume_in_window(args, prefix, program, arguments):
    """The installer started as the run-once command says: no click, the chain runs by itself."""
    resumed = argparse.Namespace(**{**vars(args), "app": program})
    expect(not arguments, f"a run-once command with arguments {arguments!r}")
    with Installation(resumed, prefix) as run:
        text = run.driver.wait_box(CAPTION, 900)
        expect(text == COMPLETED, f"box {text!r} instead of the completion message")
        run.driver("answer", "확인")
        run.wait_end()


def choose_unattended(args, prefix):
    code = run_unattended(args, prefix, "/SILENT", f"/OPTION={SAVED_OPTION}", f"/FOLDER={SETUP_FOLDER}",
                          seconds=900)
    # A Linux process ends with one byte: Wine hands over the low byte of the Windows exit code.
    expect(code == RESTARTING_CODE & 0xFF, f"exit code {code} instead of the low byte of 1641")


def resume_unattended(args, prefix, program, arguments):
    resumed = argparse.Namespace(**{**vars(args), "app": program})
    code = run_unattended(resumed, prefix, *arguments, seconds=900)
    expect(code == 0, f"exit code {code} after the restart")


# How each road is driven: the first start, the switches its run-once command carries, the start
# after the restart.
ROADS = {
    "window": (choose_in_window, "", resume_in_window),
    "unattended": (choose_unattended, " /SILENT", resume_unattended),
}


def expect_saved_for_restart(args, prefix, installer_runs, switches):
    prefix.kill()  # writes the registry out
    expected = {name: [params] for name, params in zip(
        prerequisite_packages(prefix.windows_64bit), (FRAMEWORK, HOTFIX, QUIET, QUIET))}
    if not installer_runs:
        del expected[prerequisite_packages(prefix.windows_64bit)[2]]
    found = records(prefix)
    expect(found == expected, f"the packages ran as {found!r} instead of {expected!r}")
    saved = registry_values(prefix, "system.reg", machine_key(prefix, PRODUCT_KEY)) or {}
    expect(saved.get("SetupOption") == SAVED_OPTION, f"saved option {saved.get('SetupOption')!r}")
    expect(saved.get("SetupFolder") == SETUP_FOLDER + "\\", f"saved folder {saved.get('SetupFolder')!r}")
    run_once = registry_values(prefix, "system.reg", machine_key(prefix, RUN_ONCE_KEY)) or {}
    command = run_once_command(run_once.get(RUN_ONCE_NAME), args.app, switches)
    restarts = registry_values(prefix, "user.reg", RESTART_RECORD_KEY) or {}
    expect(restarts.get("RestartRequests") == 1, f"restart requests {restarts!r}")
    layers = registry_values(prefix, "user.reg", LAYERS_KEY) or {}
    expect(not layers, f"compatibility entries on Windows XP: {layers!r}")
    expect(not (drive_c(prefix) / "DovaniDemo" / "PosDemo.txt").exists(),
           "program files placed before the restart")
    return command, found


def consume_run_once(prefix):
    """What Windows does at the logon: the run-once value is removed before its command runs.
    Wine would run it itself at the prefix's next start, and hold every other program back until
    it ended, the UI driver among them: the value goes from the registry file while the prefix
    is down, and the test starts the command."""
    subprocess.run([WINESERVER, "-w"], env=prefix.env(), timeout=120, check=False)
    hive = prefix.path / "system.reg"
    lines = hive.read_text(encoding="utf-8").splitlines(keepends=True)
    header = "[" + machine_key(prefix, RUN_ONCE_KEY).replace("\\", "\\\\").lower() + "]"
    inside, kept = False, []
    for line in lines:
        if line.startswith("["):
            inside = line.lower().startswith(header)
        elif inside and line.startswith(f'"{RUN_ONCE_NAME}"='):
            continue
        kept.append(line)
    expect(len(kept) == len(lines) - 1, "the run-once value is not in system.reg")
    hive.write_text("".join(kept), encoding="utf-8")


def restart_road(args, prefix, server, standin, road):
    choose, switches, resume = ROADS[road]
    publish(args, prefix, server)
    attached_before = len(attaches(standin))
    # Wine's 32-bit side carries Windows Installer 4.5 already; a prefix without one gets it.
    installer_runs = not (drive_c(prefix) / prefix.system_folder / "msi.dll").is_file()
    with As("Administrator"):
        choose(args, prefix)
        (program, arguments), before = expect_saved_for_restart(args, prefix, installer_runs,
                                                                switches)
        consume_run_once(prefix)
        resume(args, prefix, program, arguments)
    prefix.kill()
    computer = os.uname().nodename.split(".")[0].upper()
    after = records(prefix)
    engine = Path(ENGINE_RECORD).stem
    expect(after == {**before, engine: [expected_parameters(computer, "Administrator")]},
           f"after the restart the packages ran as {after!r}")
    expect_installed(args, prefix, 1)
    saved = registry_values(prefix, "system.reg", machine_key(prefix, PRODUCT_KEY)) or {}
    expect("SetupOption" not in saved and "SetupFolder" not in saved, f"saved state left: {saved!r}")
    run_once = registry_values(prefix, "system.reg", machine_key(prefix, RUN_ONCE_KEY)) or {}
    expect(RUN_ONCE_NAME not in run_once, f"run-once entry after the resumed run: {run_once!r}")
    restarts = registry_values(prefix, "user.reg", RESTART_RECORD_KEY) or {}
    expect(restarts.get("RestartRequests") == 1, f"restart requests after the resumed run {restarts!r}")
    expect(len(attaches(standin)) == attached_before + 1,
           "the database was not attached once after the restart")


def attaches(standin):
    return [e for e in standin.events() if e["event"] == "batch" and "sp_attach_db" in e["text"]]


def window_road(args, prefix, server, standin):
    restart_road(args, prefix, server, standin, "window")


def unattended_road(args, prefix, server, standin):
    restart_road(args, prefix, server, standin, "unattended")


def main():
    args = parse_arguments("--installer-library", login=False)
    missing = missing_for_database(args)
    scenarios = scenarios_for(args.app, (window_road, unattended_road), ())
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs these scenarios'}")
        return 77
    fresh_work(args, "http-root")
    failed = 0
    with Display() as display, Server(args) as server, SqlStandIn(args) as standin:
        os.environ["DOVANI_UPDATE_SERVER"] = server.address
        # Each road begins on a PC without any of the packages: a prefix of its own.
        for scenario in scenarios:
            path = args.work / f"prefix-{scenario.__name__}"
            shutil.rmtree(path, ignore_errors=True)
            with Prefix(args.wine_run, path, "ko_KR.UTF-8", display) as prefix:
                prefix.prepare(args.driver)
                hidden = kernel_hides_xp(prefix)
                if hidden:
                    print(f"skipped: this prefix cannot pass for Windows XP ({hidden})")
                    return 77
                prefix.as_windows_version("winxp64" if prefix.windows_64bit else "winxp")
                carry_xp_wmi(prefix)
                run = lambda: scenario(args, prefix, server, standin)  # noqa: E731
                if not run_scenario(scenario, run, display, args.work):
                    failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

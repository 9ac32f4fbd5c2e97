#!/usr/bin/env python3
"""SQL Server and the suite's database from DovaniShopSetup.exe under Wine on a Korean system,
against the local update server: the real Windows 7-Zip "7za.exe" and the setup double served
as "SQLEXPRWT_x86_KOR.exe" / "SQLEXPRWT_x64_KOR.exe".

- Administrator: SQL Server 2008 R2 chosen, the double runs with the unattended parameters (the
  'sa' password recorded only as whether it was the expected one), the engine's version is
  verified from the tools library it leaves, the port entries are written, "DB.7z" is unpacked
  into the data folder, the SQL Server stand-in (tools/sql-standin.py) receives the Windows login
  and the attach and login statements in order, the completion message follows;
- another user: the Administrator message, nothing downloaded, the engine box still ticked.

Wine reports the Linux user name as the Windows one ($USER); the runs set it. FreeTDS, which
stands for Windows' "SQL Server" driver under Wine, carries a Windows login only with a Kerberos
ticket: the runs preload tests/e2e/doubles/gss_standin.c (built here with the host's compiler)
in its place, and serve the stand-in on the loopback address of the computer's name at the port
FreeTDS takes from TDSPORT. The passwords inside the recorded statements are compared by their
SHA-256 only and never printed."""
import argparse
import hashlib
import json
import os
import re
import shutil
import socket
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from program_files_test import Installation, Server, drive_c, wait_until  # noqa: E402
from winedrive import (  # noqa: E402
    CAPTION, Display, FORM_CLASS, Prefix, end_on_signals, expect, is_64bit_program, missing_tool, run_scenario,
    same_text, scenarios_for)

COMPLETED = "도바니 전문점 설치가 완료 되었습니다."
ADMINISTRATOR_ONLY = ("Windows Vista, Windows 7 이상에서는 'Administrator'로 로그인해야\nMicrosoft "
                      "SQL Server를 설치할 수 있습니다.\n재부팅 후 로그인 시 'Administrator'를 "
                      "선택해 주십시오.")

SETUP_BUTTON, CLOSE_BUTTON = 1003, 1004
ENGINE_BOX, ENGINE_LABEL, ENGINE_LIST, DATABASE_BOX = 1020, 1021, 1022, 1023
FOLDER_EDIT = 1031
SETUP_FOLDER = "C:\\DovaniDemo"
RECORD = "dovani-doubles/SQLEXPRWT_KOR.txt"
NET_LIB_TCP = "Software\\Microsoft\\MSSQLServer\\MSSQLServer\\SuperSocketNetLib\\Tcp"
DATABASE_FILES = ("DovaniShop_Data.mdf", "DovaniShop_Log.ldf")
ENGINE_PACKAGES = ("SQLEXPRWT_x86_KOR.exe", "SQLEXPRWT_x64_KOR.exe")


def expected_parameters(computer, user):
    return ('/QUIETSIMPLE /IACCEPTSQLSERVERLICENSETERMS /ACTION=Install /FEATURES=SQL,IS,Tools '
            '/INSTANCEID=MSSQLSERVER /INSTANCENAME=MSSQLSERVER /SAPWD="<masked:ok>" '
            '/SECURITYMODE="SQL" /SQLCOLLATION="Korean_Wansung_CI_AS" '
            '/SQLSVCACCOUNT="NT AUTHORITY\\SYSTEM" /ISSVCACCOUNT="NT AUTHORITY\\NetworkService" '
            f'/SQLSYSADMINACCOUNTS="{computer}\\{user}" /TCPENABLED=1 ')


def expected_statements(login):
    data = SETUP_FOLDER + "\\Data\\"
    q, b = login.replace("'", "''"), login.replace("]", "]]")
    roles = [f"exec sp_addrolemember N'{role}', N'{q}'" for role in (
        "db_accessadmin", "db_backupoperator", "db_datareader", "db_datawriter", "db_ddladmin",
        "db_owner")]
    return [
        "use [master]",
        f"exec sp_attach_db 'DovaniShop', '{data}DovaniShop_Data.mdf', '{data}DovaniShop_Log.ldf'",
        "use [master]",
        f"if not exists (select * from sys.server_principals where name = N'{q}')   create LOGIN "
        f"[{b}] with PASSWORD=N'<masked:ok>', DEFAULT_DATABASE=[DovaniShop], "
        "DEFAULT_LANGUAGE=[한국어], CHECK_EXPIRATION=OFF, CHECK_POLICY=OFF",
        "use [DovaniShop]",
        f"if not exists (select * from sys.database_principals where name = N'{q}')   create USER "
        f"[{b}] for LOGIN [{b}] with DEFAULT_SCHEMA=[dbo]",
        *roles,
        f"exec sp_addsrvrolemember '{q}','sysadmin'",
    ]


def masked(statement, password_sha256):
    """The statement with its password literal replaced by whether it is the expected one."""
    def mark(match):
        value = match.group(1).replace("''", "'")
        ok = hashlib.sha256(value.encode("utf-8")).hexdigest() == password_sha256
        return "PASSWORD=N'<masked:ok>'" if ok else "PASSWORD=N'<masked>'"
    return re.sub(r"PASSWORD=N'((?:[^']|'')*)'", mark, statement)


class SqlStandIn:
    """tools/sql-standin.py on a free port of 127.0.0.1, reached from Wine under this computer's
    name on a Windows login. With `local`, the same port of 127.0.0.1 answers too where the
    computer's name has another loopback address: the suite's settings name the server so."""

    def __init__(self, args, local=False):
        self.args, self.local, self.processes = args, local, []
        self.record = args.work / "sql-standin.record.jsonl"

    def __enter__(self):
        work = self.args.work
        port_file, control = work / "sql-standin.port", work / "sql-standin.control.json"
        for path in (port_file, self.record):
            path.unlink(missing_ok=True)
        control.write_text(json.dumps({"login": "accept"}), encoding="utf-8")
        library = work / "gss_standin.so"
        bits = [] if is_64bit_program(self.args.app) else ["-m32"]
        subprocess.run(["cc", *bits, "-shared", "-fPIC", "-o", str(library),
                        str(Path(__file__).resolve().parent / "doubles" / "gss_standin.c")],
                       check=True, timeout=120)
        # The installer names this computer; Wine gives the host's name, up to its first dot.
        computer = os.uname().nodename.split(".")[0].upper()
        address = socket.gethostbyname(computer)
        expect(address.startswith("127."), f"{computer} resolves to {address}, not to this machine")
        port = self.listen(address, "0", port_file, control)
        if self.local and address != "127.0.0.1":
            local_port_file = work / "sql-standin-local.port"
            local_port_file.unlink(missing_ok=True)
            self.listen("127.0.0.1", port, local_port_file, control)
        os.environ.update({"TDSPORT": port, "TDSVER": "7.4", "LD_PRELOAD": str(library)})
        return self

    def listen(self, address, port, port_file, control):
        """Starts one stand-in on the address and the port ("0": a free one); returns its port."""
        self.processes.append(subprocess.Popen(
            [sys.executable, str(self.args.tools / "sql-standin.py"), "--host", address, "--port",
             port, "--port-file", str(port_file), "--control", str(control), "--record",
             str(self.record)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return wait_until(lambda: port_file.exists() and port_file.read_text().strip(),
                          f"the SQL Server stand-in listens on {address}")

    def __exit__(self, *exc):
        for name in ("TDSPORT", "TDSVER", "LD_PRELOAD"):
            os.environ.pop(name, None)
        for process in self.processes:
            process.terminate()
            process.wait(timeout=30)

    def events(self):
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text(encoding="utf-8").splitlines()]


def windows_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def write_description(args, prefix):
    """What the double does in place of SQL Server 2008 R2's setup. The tools library goes where
    a 32-bit program looks for it, also on a 64-bit Windows."""
    program_files = "%ProgramFiles(x86)%" if prefix.windows_64bit else "%ProgramFiles%"
    text = "\n".join([
        "record=C:\\" + RECORD.replace("/", "\\"),
        "mask=/SAPWD=",
        f"secret-sha256={args.sa_sha256}",
        "key=HKLM\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools",
        f"copy={windows_path(args.tools_library)}|{program_files}\\Microsoft SQL Server\\100\\Tools"
        "\\Binn\\SQLSVC.DLL",
        "exit=0", ""])
    path = args.work / "engine-double.txt"
    path.write_text(text, encoding="utf-8")
    return path


def publish(args, prefix, server):
    # The 7-Zip of the program's own kind: the i686 product gets the ia32 build of 7zip-bin; the
    # 64-bit test build its x64 twin, which starts where 32-bit programs cannot.
    kind = "x64" if is_64bit_program(args.app) else "ia32"
    description = write_description(args, prefix)
    server.publish("--sevenzip", str(args.sevenzip_bin / "win" / kind / "7za.exe"),
                   "--double-program", str(args.double),
                   *(f"--double={name}={description}" for name in ENGINE_PACKAGES))


class As:
    """The Windows user name Wine reports for the programs started meanwhile."""

    def __init__(self, user):
        self.user, self.saved = user, None

    def __enter__(self):
        self.saved = os.environ.get("USER")
        os.environ["USER"] = self.user

    def __exit__(self, *exc):
        if self.saved is None:
            os.environ.pop("USER", None)
        else:
            os.environ["USER"] = self.saved


def choose_2008r2(run):
    run.driver("click", ENGINE_LABEL)
    run.wait_controls(lambda c: c[ENGINE_BOX]["checked"] == "1", "engine ticked")
    run.driver("select", ENGINE_LIST, 0)
    run.wait_controls(lambda c: c[ENGINE_LIST]["selected"] == "0", "2008 R2 chosen")
    run.driver("set-text", FOLDER_EDIT, SETUP_FOLDER)
    # A Windows 7 PC carries PowerShell, so no restart is announced.
    run.driver("click", SETUP_BUTTON)


def read_record(prefix):
    path = drive_c(prefix) / RECORD
    return path.read_text(encoding="utf-8").splitlines() if path.exists() else []


def registry_value(prefix, key, name):
    """A string value of the 32-bit view from the prefix's system.reg (written by wineserver on
    exit), where every backslash of a key is doubled."""
    if prefix.windows_64bit:
        key = key.replace("Software\\", "Software\\Wow6432Node\\", 1)
    text = (prefix.path / "system.reg").read_text(encoding="utf-8", errors="replace")
    section = text.lower().find(f"[{key.replace(chr(92), chr(92) * 2)}]".lower())
    if section < 0:
        return None
    end = text.find("\n[", section + 1)
    for line in text[section:end].splitlines():
        if line.startswith(f'"{name}"='):
            return line.split("=", 1)[1].strip('"')
    return None


def administrator_installs(args, prefix, server, standin):
    publish(args, prefix, server)
    with As("Administrator"), Installation(args, prefix) as run:
        choose_2008r2(run)
        text = run.driver.wait_box(CAPTION, 600)
        expect(text == COMPLETED, f"box {text!r} instead of the completion message")
        run.driver.wait_window(FORM_CLASS, CAPTION)
        controls = run.driver.controls()
        expect((controls[ENGINE_BOX]["checked"], controls[ENGINE_BOX]["enabled"]) == ("1", "0"),
               "the engine box ticked and disabled after the verified installation")
        expect((controls[DATABASE_BOX]["checked"], controls[DATABASE_BOX]["enabled"]) == ("1", "0"),
               "the database box ticked and disabled after the attach")
        run.driver("answer", "확인")
        run.wait_end()
    computer = os.uname().nodename.split(".")[0].upper()
    records = read_record(prefix)
    expect(records == [expected_parameters(computer, "Administrator")],
           f"the double was called with {records!r}")
    for name in DATABASE_FILES:
        unpacked = drive_c(prefix) / "DovaniDemo" / "Data" / name
        expect(unpacked.is_file(), f"{name} not unpacked into the data folder")
        expect(unpacked.read_bytes().startswith(name.encode("ascii")), f"{name} is not the packed file")
    events = standin.events()
    logins = [e for e in events if e["event"] == "login"]
    expect(logins and all(e["integrated"] and e["database"] == "master" and not e["password_given"]
                          for e in logins), "the database steps log in to master as Windows' user")
    batches = [masked(e["text"], args.login_sha256) for e in events if e["event"] == "batch"]
    expected = expected_statements(args.login_name)
    expect(batches == expected,
           "the stand-in received other statements:\n" + "\n".join(batches))
    prefix.kill()  # writes the registry out
    port = registry_value(prefix, NET_LIB_TCP, "TcpPort")
    expect(port == "4171", f"the engine's port entry is {port!r}")


def other_user_is_refused(args, prefix, server, standin):
    publish(args, prefix, server)
    with As("kim"), Installation(args, prefix) as run:
        choose_2008r2(run)
        run.box(ADMINISTRATOR_ONLY)
        c = run.wait_controls(lambda c: c[CLOSE_BUTTON]["enabled"] == "1", "the window unlocked")
        expect(c[ENGINE_BOX]["checked"] == "1", "the engine box stays ticked")
        run.close_window()
    expect(not read_record(prefix), "the setup ran for another user")
    expect(not standin.events(), "the database was reached for another user")


def parse_arguments(*extra, login=True):
    """The arguments of every test that installs the engine or the database, and `extra` paths."""
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--wine-run", "--tools", "--work", "--control", "--double",
                 "--tools-library", "--sevenzip-bin", *extra):
        parser.add_argument(name, type=Path, required=True)
    parser.add_argument("--sa-sha256", required=True, help="SHA-256 of the built-in 'sa' password")
    if login:
        parser.add_argument("--login-name", required=True, help="the built-in database login")
        parser.add_argument("--login-sha256", required=True, help="SHA-256 of its password")
    args = parser.parse_args()
    args.holder = None
    return args


def missing_for_database(args):
    """Why this machine cannot run the engine's and the database's tests, or None."""
    missing = missing_tool("openssl", "7zz", "cc", app=args.app)
    kind = "x64" if is_64bit_program(args.app) else "ia32"
    if not missing and not (args.sevenzip_bin / "win" / kind / "7za.exe").is_file():
        missing = "7zip-bin is not installed (tools/install-deps.sh)"
    return missing


def fresh_work(args, *leftovers):
    """The work folder without what an earlier run left under the names `leftovers`."""
    args.work = args.work.resolve()
    for name in leftovers:
        shutil.rmtree(args.work / name, ignore_errors=True)
    args.work.mkdir(parents=True, exist_ok=True)
    end_on_signals()


def run_in_one_prefix(args, scenarios, prepare, **standin_options):
    """Runs the scenarios one after another in one Korean prefix that `prepare` sets up, with the
    update server and the SQL Server stand-in; 1 when any of them failed."""
    failed = 0
    with Display() as display, Server(args) as server, \
            SqlStandIn(args, **standin_options) as standin:
        os.environ["DOVANI_UPDATE_SERVER"] = server.address
        with Prefix(args.wine_run, args.work / "prefix-ko", "ko_KR.UTF-8", display) as prefix:
            prefix.prepare(args.driver)
            prepare(prefix)
            for scenario in scenarios:
                run = lambda: scenario(args, prefix, server, standin)  # noqa: E731
                if not run_scenario(scenario, run, display, args.work):
                    failed += 1
                prefix.kill()
    return 1 if failed else 0


def main():
    args = parse_arguments()
    missing = missing_for_database(args)
    scenarios = scenarios_for(args.app, (other_user_is_refused, administrator_installs), ())
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs these scenarios'}")
        return 77
    fresh_work(args, "prefix-ko")
    return run_in_one_prefix(args, scenarios, lambda prefix: prefix.carry_windows7_frameworks())


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Lays out a small update-server tree for the demo and the end-to-end tests:

    <root>/FTP/Update/Shop/Setup/    the product folder: "DovaniSetup.ini", the program files it
                                     lists for the POS and back-office programs, a COM control,
                                     and "DB.7z" (the suite's data and log file, packed on the
                                     host with 7-Zip)
    <root>/FTP/Update/Common/Setup/  the common folder: one small file, the Windows 7-Zip
                                     "7za.exe", with --double the stand-ins of vendors' setups
                                     under their real names, and with --van a payment network's
                                     package "<code>.7z" (the COM control as "DovaniVan.ocx" and
                                     the registry file "DovaniVan.reg", packed with 7-Zip)

and signs each folder's FileIndex.sha256 with the test key, as the publisher's tool does
("<sha256> <size> <name>" lines sorted by name, an RSA PKCS#1 v1.5 SHA-256 signature beside it,
made with the openssl command line).

    make-demo-packages.py --root DIR --control DovaniDemo.ocx [--key PEM] [--edition N]
                          [--omit NAME] [--tamper NAME] [--sevenzip 7za.exe] [--programs EXE]
                          [--double-program SetupDouble.exe --double NAME=DESCRIPTION ...]
                          [--common-file NAME=FILE ...] [--program-file NAME=FILE ...]
                          [--van CODE]

--edition changes the files' contents (a newer release of the same files); --omit deletes a
listed file after signing (the server then lacks it); --tamper changes one byte of a file after
signing (the server then serves a file that fails the check). --sevenzip names the Windows
7za.exe to serve (default: the win/ia32 build of the npm package 7zip-bin, in $DOVANI_7ZIP_BIN or
where tools/install-deps.sh puts it). --programs adds the suite's own programs (the back-office
and POS programs, the POS companion and the updater), each a copy of the given Windows program.
Each --double serves the generic setup double (--double-program) under the package name NAME,
with the description in the file DESCRIPTION appended to it (see tests/e2e/doubles/SetupDouble.c).
Each --common-file serves a copy of FILE as NAME in the common folder (a font, a library, an
archive); each --program-file adds NAME to the manifest's POS programs, placed in the installation
folder, and serves a copy of FILE under that name in the product folder."""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
PRODUCT = Path("FTP/Update/Shop/Setup")
COMMON = Path("FTP/Update/Common/Setup")
CONTROL = "DovaniDemo.ocx"
SEVENZIP_BIN = Path(os.environ.get("DOVANI_7ZIP_BIN", "/opt/dovani/npm/node_modules/7zip-bin"))
SEVENZIP = SEVENZIP_BIN / "win" / "ia32" / "7za.exe"
DATABASE_ARCHIVE = "DB.7z"
DATABASE_FILES = ("DovaniShop_Data.mdf", "DovaniShop_Log.ldf")
# What the setup double finds after its own program: this line, then its description.
DOUBLE_MARKER = b"\n[dovani-double]\n"
# A payment network's package: a control and a registry file whose import shows in the registry.
VAN_CONTROL = "DovaniVan.ocx"
VAN_REGISTRY_FILE = "DovaniVan.reg"
VAN_REGISTRY_KEY = "SOFTWARE\\DovaniVanDemo"

# The manifest places one file in each destination the installer knows; keywords in mixed case,
# as the publisher writes them.
MANIFEST = f"""; Demo release of the suite's program files
[POS]
PosDemo.txt=APP

[BACK]
BackDemo.txt=

[COMMON]
DemoLibrary.txt=dll
DemoPatch.txt=Download
DemoWindows.txt=WIN
DemoSystem.txt=SYS
{CONTROL}=DLL
"""

# The suite's own programs, with the manifest section that installs each.
PROGRAMS = {"DovaniShop.exe": "BACK", "DovoRAR.exe": "POS", "Demon.exe": "POS", "Updater.exe": "POS"}

# The files the manifest lists, the control last.
LISTED = ["PosDemo.txt", "BackDemo.txt", "DemoLibrary.txt", "DemoPatch.txt", "DemoWindows.txt",
          "DemoSystem.txt", CONTROL]


def program_file_text(name, edition):
    return f"{name}: demo program file of 도바니 전문점, edition {edition}\r\n".encode("utf-8")


def write_index(folder, key):
    names = sorted(p.name for p in folder.iterdir()
                   if p.is_file() and p.name not in ("FileIndex.sha256", "FileIndex.sha256.sig"))
    lines = []
    for name in names:
        data = (folder / name).read_bytes()
        lines.append(f"{hashlib.sha256(data).hexdigest()} {len(data)} {name}\n")
    index = folder / "FileIndex.sha256"
    index.write_text("".join(lines), encoding="utf-8", newline="\n")
    subprocess.run(["openssl", "dgst", "-sha256", "-sign", str(key), "-out",
                    str(folder / "FileIndex.sha256.sig"), str(index)], check=True)


def tamper(path):
    data = bytearray(path.read_bytes())
    middle = len(data) // 2
    data[middle] ^= 0x5A
    path.write_bytes(bytes(data))


def host_7zip():
    for tool in ("7zz", "7z", "7za"):
        found = shutil.which(tool)
        if found:
            return found
    raise SystemExit("no 7-Zip on this machine (tools/install-deps.sh installs the 7zip package)")


def database_file_bytes(name, edition):
    # Not a real database: the tests only follow the files to their place and name.
    return f"{name}: demo database file of 도바니 전문점, edition {edition}\r\n".encode("utf-8")


def pack_database(product, edition):
    """DB.7z with the data and the log file at its top level."""
    work = product / ".db"
    work.mkdir()
    for name in DATABASE_FILES:
        (work / name).write_bytes(database_file_bytes(name, edition))
    subprocess.run([host_7zip(), "a", "-t7z", "-bd", "-y", str(product / DATABASE_ARCHIVE),
                    *DATABASE_FILES], cwd=work, check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(work)


def pack_van(common, control, code):
    """<code>.7z with the control and the registry file at its top level."""
    work = common / ".van"
    work.mkdir()
    shutil.copyfile(control, work / VAN_CONTROL)
    registry = (f'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\{VAN_REGISTRY_KEY}]\r\n'
                f'"Network"="{code}"\r\n')
    (work / VAN_REGISTRY_FILE).write_bytes(registry.encode("ascii"))
    subprocess.run([host_7zip(), "a", "-t7z", "-bd", "-y", str(common / f"{code}.7z"),
                    VAN_CONTROL, VAN_REGISTRY_FILE], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    shutil.rmtree(work)


def with_description(program, description):
    """The double's program with its description appended after the marker."""
    text = Path(description).read_text(encoding="utf-8").replace("\r\n", "\n")
    return Path(program).read_bytes() + DOUBLE_MARKER + text.encode("utf-8")


def build(root, control, key, edition=1, omit=None, tampered=None, sevenzip=SEVENZIP,
          double_program=None, doubles=(), programs=None, common_files=(), program_files=(),
          van=None):
    """Writes the tree below `root` (replacing an earlier one); returns the product folder.
    `doubles` pairs a package name with the description its copy of `double_program` carries;
    `common_files` and `program_files` pair a served name with the file to copy under it.
    `omit` and `tampered` name a file of either folder."""
    product, common = root / PRODUCT, root / COMMON
    for folder in (product, common):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
    manifest = MANIFEST
    if programs:
        for name, section in PROGRAMS.items():
            manifest = manifest.replace(f"[{section}]\n", f"[{section}]\n{name}=APP\n")
            shutil.copyfile(programs, product / name)
    for name, source in program_files:
        manifest = manifest.replace("[POS]\n", f"[POS]\n{name}=APP\n")
        shutil.copyfile(source, product / name)
    (product / "DovaniSetup.ini").write_bytes(manifest.replace("\n", "\r\n").encode("ascii"))
    for name in LISTED:
        if name != CONTROL:
            (product / name).write_bytes(program_file_text(name, edition))
    shutil.copyfile(control, product / CONTROL)
    pack_database(product, edition)
    (common / "CommonDemo.txt").write_bytes(program_file_text("CommonDemo.txt", edition))
    if sevenzip and Path(sevenzip).is_file():
        shutil.copyfile(sevenzip, common / "7za.exe")
    for name, description in doubles:
        (common / name).write_bytes(with_description(double_program, description))
    for name, source in common_files:
        shutil.copyfile(source, common / name)
    if van:
        pack_van(common, control, van)
    write_index(product, key)
    write_index(common, key)
    folder_of = lambda name: product if (product / name).exists() else common  # noqa: E731
    if omit:
        (folder_of(omit) / omit).unlink()
    if tampered:
        tamper(folder_of(tampered) / tampered)
    return product


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--control", type=Path, required=True, help="the built COM control")
    parser.add_argument("--key", type=Path, default=HERE / "testkeys" / "test-private.pem")
    parser.add_argument("--edition", type=int, default=1)
    parser.add_argument("--omit", help="a file of either folder to delete after signing")
    parser.add_argument("--tamper", help="a file of either folder to change after signing")
    parser.add_argument("--sevenzip", type=Path, default=SEVENZIP,
                        help="the Windows 7za.exe to serve in the common folder")
    parser.add_argument("--programs", type=Path, help="a Windows program copied as each program")
    parser.add_argument("--double-program", type=Path, help="the built setup double")
    parser.add_argument("--double", action="append", default=[], metavar="NAME=DESCRIPTION",
                        help="serve the double as NAME, doing what the file DESCRIPTION says")
    parser.add_argument("--common-file", action="append", default=[], metavar="NAME=FILE",
                        help="serve a copy of FILE as NAME in the common folder")
    parser.add_argument("--program-file", action="append", default=[], metavar="NAME=FILE",
                        help="list NAME for the installation folder and serve a copy of FILE as it")
    parser.add_argument("--van", metavar="CODE",
                        help="serve the payment network CODE's package CODE.7z")
    args = parser.parse_args()
    doubles = [tuple(entry.split("=", 1)) for entry in args.double]
    if any(len(pair) != 2 for pair in doubles) or (doubles and not args.double_program):
        parser.error("--double NAME=DESCRIPTION needs --double-program")
    common_files = [tuple(entry.split("=", 1)) for entry in args.common_file]
    program_files = [tuple(entry.split("=", 1)) for entry in args.program_file]
    if any(len(pair) != 2 for pair in common_files + program_files):
        parser.error("--common-file and --program-file take NAME=FILE")
    if args.sevenzip and not args.sevenzip.is_file():
        parser.error(f"no 7za.exe at {args.sevenzip} (tools/install-deps.sh installs it)")
    product = build(args.root, args.control, args.key, args.edition, args.omit, args.tamper,
                    args.sevenzip, args.double_program, doubles, args.programs, common_files,
                    program_files, args.van)
    print(f"demo packages in {args.root}: {len(LISTED)} program files in {product}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

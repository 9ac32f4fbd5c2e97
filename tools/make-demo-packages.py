#!/usr/bin/env python3
"""Lays out a small update-server tree for the demo and the end-to-end tests:

    <root>/FTP/Update/Shop/Setup/    the product folder: "DovaniSetup.ini", the program files it
                                     lists for the POS and back-office programs, a COM control
    <root>/FTP/Update/Common/Setup/  the common folder, with one small file

and signs each folder's FileIndex.sha256 with the test key, as the publisher's tool does
("<sha256> <size> <name>" lines sorted by name, an RSA PKCS#1 v1.5 SHA-256 signature beside it,
made with the openssl command line).

    make-demo-packages.py --root DIR --control DovaniDemo.ocx [--key PEM] [--edition N]
                          [--omit NAME] [--tamper NAME] [--programs EXE]

--edition changes the files' contents (a newer release of the same files); --omit deletes a
listed file after signing (the server then lacks it); --tamper changes one byte of a file after
signing (the server then serves a file that fails the check); --programs adds the suite's own
programs (the back-office and POS programs, the POS companion and the updater), each a copy of
the given Windows program."""
import argparse
import hashlib
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
PRODUCT = Path("FTP/Update/Shop/Setup")
COMMON = Path("FTP/Update/Common/Setup")
CONTROL = "DovaniDemo.ocx"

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


def build(root, control, key, edition=1, omit=None, tampered=None, programs=None):
    """Writes the tree below `root` (replacing an earlier one); returns the product folder."""
    product, common = root / PRODUCT, root / COMMON
    for folder in (product, common):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
    manifest = MANIFEST
    if programs:
        for name, section in PROGRAMS.items():
            manifest = manifest.replace(f"[{section}]\n", f"[{section}]\n{name}=APP\n")
            shutil.copyfile(programs, product / name)
    (product / "DovaniSetup.ini").write_bytes(manifest.replace("\n", "\r\n").encode("ascii"))
    for name in LISTED:
        if name != CONTROL:
            (product / name).write_bytes(program_file_text(name, edition))
    shutil.copyfile(control, product / CONTROL)
    (common / "CommonDemo.txt").write_bytes(program_file_text("CommonDemo.txt", edition))
    write_index(product, key)
    write_index(common, key)
    if omit:
        (product / omit).unlink()
    if tampered:
        tamper(product / tampered)
    return product


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--control", type=Path, required=True, help="the built COM control")
    parser.add_argument("--key", type=Path, default=HERE / "testkeys" / "test-private.pem")
    parser.add_argument("--edition", type=int, default=1)
    parser.add_argument("--omit", choices=LISTED)
    parser.add_argument("--tamper", choices=LISTED)
    parser.add_argument("--programs", type=Path, help="a Windows program copied as each program")
    args = parser.parse_args()
    product = build(args.root, args.control, args.key, args.edition, args.omit, args.tamper,
                    args.programs)
    print(f"demo packages in {args.root}: {len(LISTED)} program files in {product}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

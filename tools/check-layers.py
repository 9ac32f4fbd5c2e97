#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it may not use.

The folders and what each may use are the table of docs/design.md; the table below is its
checkable form and changes with it. Every project header is included by its path from the source
folder ("model/WindowModel.h"), so the first folder of the path names its layer. Headers the
build writes (core/SettingsDefaults.h) belong to the folder they are named for.

    tools/check-layers.py [source folder]
"""
import re
import sys
from pathlib import Path

LOGIC = {"platform", "model"}
STEP = LOGIC | {"toolkit"}

# folder -> the folders whose headers its files may include (its own always included)
MAY_USE = {
    "platform": set(),
    "platform/sim": {"platform"},
    # The real window renders the window model; it knows nothing of the installer's run.
    "platform/win32": {"platform", "model"},
    "model": {"platform"},
    "toolkit": LOGIC,
    "prerequisites": STEP,
    "database": STEP,
    "deployment": STEP,
    "core": STEP | {"prerequisites", "database", "deployment"},
    # Composition roots: the program and the download benchmark.
    "app": {"core", "model", "platform", "platform/win32"},
    "tools/bench": {"core", "toolkit", "model", "platform", "platform/win32"},
}

# Only the real adapters and the programs built on them may see the Windows headers.
WINDOWS_HEADER = re.compile(r'#\s*include\s*[<"](windows|winbase|wininet|wincrypt|winreg)\.h[>"]', re.I)
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = ("*.h", "*.cpp", "*.c")


def layer_of(path: str) -> str:
    """The most specific folder of MAY_USE that holds `path`, or "" for none."""
    best = ""
    for folder in MAY_USE:
        if (path == folder or path.startswith(folder + "/")) and len(folder) > len(best):
            best = folder
    return best


def problems(root: Path):
    for folder in sorted(MAY_USE):
        allowed = MAY_USE[folder] | {folder}
        for pattern in SOURCES:
            for file in sorted((root / folder).glob(pattern)):
                text = file.read_text(encoding="utf-8", errors="replace")
                name = file.relative_to(root).as_posix()
                for header in PROJECT_INCLUDE.findall(text):
                    used = layer_of(header)
                    if used and used not in allowed:
                        yield f"{name}: includes {header} ({folder} may not use {used})"
                if folder not in ("platform/win32", "app", "tools/bench") and WINDOWS_HEADER.search(text):
                    yield f"{name}: includes a Windows header (only platform/win32 may)"


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    found = list(problems(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layers of docs/design.md")
        return 1
    print("every include keeps to the layers of docs/design.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Smoke test of DovaniShopSetup.exe under Wine: start-up on a Korean and on an English system,
the main window and its controls, closing with "닫기", and the uninstall question."""
import argparse
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from winedrive import (  # noqa: E402
    CAPTION, Display, FORM_CLASS, NOTICE_64BIT, Prefix, end_on_signals, expect, missing_tool,
    run_scenario, scenarios_for)

KOREAN_ONLY = "This setup program can only be run in Microsoft Windows KOREAN Version."
UNINSTALL_QUESTION = "도바니 전문점 프로그램을 제거하시겠습니까?"

LABELS = {
    1011: "도바니 전문점 관리 프로그램",
    1013: "도바니 전문점 POS 프로그램",
    1015: "VAN 모듈",
    1021: "DB 엔진",
    1024: "도바니 전문점 데이터베이스 파일",
    1030: "설치 폴더",
    1042: "설치 중입니다...",
}
BUTTONS = {1003: "설치", 1004: "닫기"}
LISTS = {  # id: (row count, selected row, first row)
    1016: (12, -1, "FDIK (구 KMPS)"),
    1017: (4, 0, "보안모듈 설치 안 함"),
    1022: (3, 2, "Microsoft SQL Server 2008 R2 Express Edition"),
}


def wait_end(process, what, seconds=120):
    try:
        code = process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        raise AssertionError(f"{what}: the program did not end")
    expect(code == 0, f"{what}: exit code {code}")


def check_controls(controls, version):
    for cid, text in {**LABELS, **BUTTONS}.items():
        expect(cid in controls, f"control {cid} missing")
        expect(controls[cid]["text"] == text, f"control {cid}: {controls[cid]['text']!r} instead of {text!r}")
    for cid, (count, selected, first) in LISTS.items():
        rows = controls[cid]["rows"].split("|")
        expect(controls[cid]["class"].lower() == "combobox", f"list {cid} is a {controls[cid]['class']}")
        expect(len(rows) == count and rows[0] == first, f"list {cid} rows: {rows}")
        expect(int(controls[cid]["selected"]) == selected, f"list {cid} selects {controls[cid]['selected']}")
    for cid in (1010, 1012, 1014, 1020, 1023):
        expect(controls[cid]["class"].lower() == "button", f"check box {cid} is a {controls[cid]['class']}")
    expect(controls[1002]["text"] == version, f"version label {controls[1002]['text']!r}, build {version}")
    expect(controls[1040]["visible"] == "0", "the progress panel is shown at start")
    expect(controls[1005]["visible"] == "1", "the selection panel is hidden")


def settled_controls(driver, seconds=300):
    """The controls once the start-up's update check is over: while it fetches, the close button
    is offered as 취소."""
    deadline = time.monotonic() + seconds
    while True:
        controls = driver.controls()
        if controls.get(1004, {}).get("text") != "취소" or time.monotonic() > deadline:
            return controls
        time.sleep(0.2)


def korean_system(args, display):
    with Prefix(args.wine_run, args.work / "prefix-ko", "ko_KR.UTF-8", display) as prefix:
        prefix.prepare(args.driver)
        app = prefix.start(args.app)
        driver = prefix.driver(args.driver)
        try:
            # On a 64-bit Windows the notice comes first and the start-up goes on.
            driver.answer_64bit_notice(prefix)
            driver.wait_window(FORM_CLASS, CAPTION, 300)
            check_controls(settled_controls(driver), args.version)
            display.screenshot(args.work / "main-window.png")
            driver("click", 1004)
            driver("wait-gone", 60000, limit=60)
            wait_end(app, "closing with 닫기")
        finally:
            driver.close()
            if app.poll() is None:
                app.kill()


def uninstall_declined(args, display):
    with Prefix(args.wine_run, args.work / "prefix-ko", "ko_KR.UTF-8", display) as prefix:
        prefix.prepare(args.driver)
        app = prefix.start(args.app, "/UNINSTALL", "C:\\DovaniPOS\\DovoRAR")
        driver = prefix.driver(args.driver)
        try:
            expect(driver.wait_box(CAPTION, 300) == UNINSTALL_QUESTION, "uninstall question")
            driver("absent", FORM_CLASS, CAPTION)
            driver("answer", "아니요")
            wait_end(app, "declining the uninstall")
        finally:
            driver.close()
            if app.poll() is None:
                app.kill()


def english_system(args, display):
    with Prefix(args.wine_run, args.work / "prefix-en", "en_US.UTF-8", display) as prefix:
        prefix.prepare(args.driver)
        app = prefix.start(args.app)
        driver = prefix.driver(args.driver)
        try:
            texts = [driver.wait_box(CAPTION, 300)]
            if prefix.windows_64bit:  # the 64-bit notice precedes the language check
                expect(texts[0] == NOTICE_64BIT, f"first box on an English 64-bit system: {texts}")
                driver("answer", "IDOK")
                texts.append(driver.wait_box(CAPTION))
            expect(texts[-1] == KOREAN_ONLY, f"boxes on an English system: {texts}")
            driver("absent", FORM_CLASS, CAPTION)
            driver("answer", "IDOK")
            wait_end(app, "the language refusal")
        finally:
            driver.close()
            if app.poll() is None:
                app.kill()


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--wine-run", "--work"):
        parser.add_argument(name, type=Path, required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    missing = missing_tool(app=args.app)
    if missing:
        print(f"skipped: {missing}")
        return 77
    args.work.mkdir(parents=True, exist_ok=True)
    end_on_signals()
    failed = 0
    with Display() as display:
        scenarios = (korean_system, uninstall_declined, english_system)
        for scenario in scenarios_for(args.app, scenarios, (korean_system, english_system)):
            if not run_scenario(scenario, lambda: scenario(args, display)):
                failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The component selection and the install button of DovaniShopSetup.exe under Wine on a Korean
Windows 7: boxes ticked through their labels, rows picked, the engine and security-module
refusals, the empty-folder refusal, and an installation with nothing selected that completes and
closes the window."""
import argparse
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from winedrive import (  # noqa: E402
    CAPTION, Display, FORM_CLASS, Prefix, end_on_signals, expect, missing_tool, run_scenario,
    same_text, scenarios_for)

ENGINE_REFUSED = ("Microsoft SQL Server 2000 MSDE SP4은(는)\nWindows Vista, Windows 7 이상에는 "
                  "설치할 수 없습니다.")
KCP_REFUSED = "KCP (한국사이버결제) 밴은 보안모듈을 지원하지 않습니다."
FOLDER_MISSING = "설치 폴더를 지정하십시오."
COMPLETED = "도바니 전문점 설치가 완료 되었습니다."

SETUP_BUTTON, CLOSE_BUTTON = 1003, 1004
BACK_BOX, BACK_LABEL = 1010, 1011
VAN_BOX, VAN_LABEL, VAN_LIST, SECURITY_LIST = 1014, 1015, 1016, 1017
ENGINE_BOX, ENGINE_LABEL, ENGINE_LIST = 1020, 1021, 1022
FOLDER_EDIT = 1031


def wait_controls(driver, check, what, seconds=60):
    """Clicks are posted to the window: read its controls until they show the expected state."""
    deadline = time.monotonic() + seconds
    while True:
        controls = driver.controls()
        if check(controls):
            return controls
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: the window never showed it")
        time.sleep(0.2)


def box_answered(driver, expected, answer="확인"):
    text = driver.wait_box(CAPTION)
    expect(same_text(text, expected), f"box {text!r} instead of {expected!r}")
    driver("answer", answer)


def start_installer(args, prefix):
    app = prefix.start(args.app)
    driver = prefix.driver(args.driver)
    driver.answer_64bit_notice(prefix)
    driver.wait_window(FORM_CLASS, CAPTION, 300)
    return app, driver


def selection_rules(args, prefix):
    app, driver = start_installer(args, prefix)
    try:
        checked = lambda c, cid: c[cid]["checked"] == "1"  # noqa: E731
        enabled = lambda c, cid: c[cid]["enabled"] == "1"  # noqa: E731

        driver("click", BACK_LABEL)
        wait_controls(driver, lambda c: checked(c, BACK_BOX), "back-office box ticked by its label")
        driver("click", VAN_LABEL)
        c = wait_controls(driver, lambda c: checked(c, VAN_BOX) and enabled(c, VAN_LIST),
                          "VAN box ticked and its lists enabled")
        expect(enabled(c, SECURITY_LIST), "the security-module list follows the VAN list")

        driver("select", VAN_LIST, 2)  # KCP
        wait_controls(driver, lambda c: c[VAN_LIST]["selected"] == "2", "KCP chosen")
        driver("select", SECURITY_LIST, 1)
        box_answered(driver, KCP_REFUSED)
        wait_controls(driver, lambda c: c[SECURITY_LIST]["selected"] == "0", "the module back to none")

        driver("click", ENGINE_LABEL)
        wait_controls(driver, lambda c: checked(c, ENGINE_BOX) and enabled(c, ENGINE_LIST), "engine ticked")
        driver("select", ENGINE_LIST, 2)
        box_answered(driver, ENGINE_REFUSED)
        wait_controls(driver, lambda c: c[ENGINE_LIST]["selected"] == "0", "the engine list back to 2008 R2")

        driver("set-text", FOLDER_EDIT, "")
        driver("click", SETUP_BUTTON)
        box_answered(driver, FOLDER_MISSING)
        c = wait_controls(driver, lambda c: enabled(c, SETUP_BUTTON), "the window stays usable")
        expect(c[FOLDER_EDIT]["text"] == "", "the folder stays empty")

        driver("click", CLOSE_BUTTON)
        driver("wait-gone", 60000, limit=60)
        app.wait(timeout=120)
    finally:
        driver.close()
        if app.poll() is None:
            app.kill()


def nothing_to_install(args, prefix):
    app, driver = start_installer(args, prefix)
    try:
        driver("click", SETUP_BUTTON)
        box_answered(driver, COMPLETED)
        driver("wait-gone", 60000, limit=60)
        expect(app.wait(timeout=120) == 0, "the installer ends after the completion message")
    finally:
        driver.close()
        if app.poll() is None:
            app.kill()


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--driver", "--wine-run", "--work"):
        parser.add_argument(name, type=Path, required=True)
    args = parser.parse_args()
    missing = missing_tool(app=args.app)
    scenarios = scenarios_for(args.app, (selection_rules, nothing_to_install), ())
    if missing or not scenarios:
        print(f"skipped: {missing or 'the i686 build runs these scenarios'}")
        return 77
    args.work.mkdir(parents=True, exist_ok=True)
    end_on_signals()
    failed = 0
    with Display() as display:
        with Prefix(args.wine_run, args.work / "prefix-ko", "ko_KR.UTF-8", display) as prefix:
            prefix.prepare(args.driver)
            prefix.as_windows_version("win7")
            for scenario in scenarios:
                if not run_scenario(scenario, lambda: scenario(args, prefix), display, args.work):
                    failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

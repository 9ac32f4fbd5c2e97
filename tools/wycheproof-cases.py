#!/usr/bin/env python3
"""Turns Wycheproof's RSA PKCS#1 v1.5 test file into the line format the signature tests read:
one case per line, "<name> <expected> <key hex> <message hex> <signature hex>", where expected is
1 (must verify), 0 (must be refused) or ? (either, as long as every verifier agrees).
Empty fields are written as "-"."""
import json
import sys

EXPECTED = {"valid": "1", "invalid": "0", "acceptable": "?"}


def main(source, target):
    with open(source, encoding="utf-8") as f:
        data = json.load(f)
    lines = []
    for group in data["testGroups"]:
        if group.get("sha") != "SHA-256":
            continue
        for test in group["tests"]:
            fields = [f"wycheproof-{test['tcId']}", EXPECTED[test["result"]],
                      group["publicKeyDer"], test["msg"], test["sig"]]
            lines.append(" ".join(field or "-" for field in fields))
    with open(target, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

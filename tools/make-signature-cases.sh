#!/usr/bin/env bash
# Writes tools/testdata/signature-cases.txt: signatures made by this project's test key that both
# signature checks (CryptoAPI and OpenSSL) must judge alike, in the format of wycheproof-cases.py.
# Run it again only to change the cases; the file is kept in the repository.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
hex() { od -An -v -tx1 | tr -d ' \n'; }
key="$here/testkeys/test-private.pem"
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/other.pem" 2>/dev/null
openssl pkey -in "$key" -pubout -outform DER -out "$work/pub.der"
openssl pkey -in "$work/other.pem" -pubout -outform DER -out "$work/other.der"
printf 'f3a1...  1048576 SQLEXPRWT_x86_KOR.exe\n' >"$work/msg"
openssl dgst -sha256 -sign "$key" -out "$work/sig" "$work/msg"
key_hex=$(hex <"$work/pub.der")
other_hex=$(hex <"$work/other.der")
msg_hex=$(hex <"$work/msg")
sig_hex=$(hex <"$work/sig")
flip() { # flips the low bit of byte $2 of hex string $1
    local s="$1" i=$(($2 * 2))
    printf '%s%02x%s' "${s:0:i}" $((0x${s:i:2} ^ 1)) "${s:i+2}"
}
{
    echo "own-valid 1 $key_hex $msg_hex $sig_hex"
    echo "own-wrong-key 0 $other_hex $msg_hex $sig_hex"
    echo "own-flipped-first-byte 0 $key_hex $msg_hex $(flip "$sig_hex" 0)"
    echo "own-flipped-last-byte 0 $key_hex $msg_hex $(flip "$sig_hex" 255)"
    echo "own-flipped-message 0 $key_hex $(flip "$msg_hex" 3) $sig_hex"
    echo "own-truncated 0 $key_hex $msg_hex ${sig_hex:0:510}"
    echo "own-leading-zero 0 $key_hex $msg_hex 00$sig_hex"
    echo "own-empty-signature 0 $key_hex $msg_hex -"
    echo "own-empty-message 0 $key_hex - $sig_hex"
    echo "own-malformed-key 0 ${key_hex:0:200} $msg_hex $sig_hex"
} >"$here/testdata/signature-cases.txt"

#!/usr/bin/env bash
# Signs copies of a program for the installer check tests: one by the pinned test certificate, one by
# another certificate, one signed and then changed, one unsigned; writes the pinned certificate's SHA-256.
#   sign_installers.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
make_cert() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=$1" \
    -keyout "$work/$2.key" -out "$work/$2.pem" >/dev/null 2>&1
}
make_cert "Penwell Test Signer" pinned
make_cert "Someone Else" other
cp "$program" "$out/unsigned.exe"
osslsigncode sign -h sha256 -certs "$work/pinned.pem" -key "$work/pinned.key" -in "$program" -out "$work/signed.exe" >/dev/null
osslsigncode sign -h sha256 -certs "$work/other.pem" -key "$work/other.key" -in "$program" -out "$work/other.exe" >/dev/null
cp "$work/signed.exe" "$out/signed.exe"
cp "$work/other.exe" "$out/other.exe"
# One byte of the code changed after signing.
python3 - "$work/signed.exe" "$out/tampered.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[0x600] ^= 0x5A
open(sys.argv[2], "wb").write(bytes(data))
PY
openssl x509 -in "$work/pinned.pem" -outform DER | sha256sum | cut -c1-64 > "$out/pinned.sha256"

#!/bin/sh
# keytool against the openssl command line: the key it writes passes openssl's
# check, openssl opens the encrypted company key, and both agree on its digest.
# Usage: keytool-test.sh <keytool> [runner]   (runner: e.g. wine-run)
set -eu
tool="$1"
runner="${2:-}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
key=00112233445566778899aabbccddeeff
expected=$(printf '\000\021\042\063\104\125\146\167\210\231\252\273\314\335\356\377' | openssl dgst -md5 -r | cut -c1-32)

created=$($runner "$tool" create "$dir" --bits 2048 --company-key $key | tr -d '\r')
[ "$created" = "$expected" ] || { echo "create printed $created, openssl says $expected"; exit 1; }
openssl rsa -in "$dir/TessDRUN.sys" -check -noout >/dev/null
# The private key is its owner's alone where files have modes (not under Wine).
if [ -z "$runner" ]; then
  mode=$(stat -c %a "$dir/TessDRUN.sys")
  [ "$mode" = 600 ] || { echo "TessDRUN.sys has mode $mode"; exit 1; }
fi
opened=$(openssl pkeyutl -decrypt -inkey "$dir/TessDRUN.sys" -pkeyopt rsa_padding_mode:oaep -in "$dir/TessBRRN.drv" | od -An -tx1 | tr -d ' \n')
[ "$opened" = "$key" ] || { echo "openssl opened $opened"; exit 1; }
digest=$($runner "$tool" digest "$dir" | tr -d '\r')
[ "$digest" = "$expected" ] || { echo "digest printed $digest"; exit 1; }

# Existing key files stay unless --force is given.
before=$(od -An -tx1 "$dir/TessBRRN.drv")
if $runner "$tool" create "$dir" --bits 2048 >/dev/null 2>&1; then echo "replaced existing key files"; exit 1; fi
[ "$before" = "$(od -An -tx1 "$dir/TessBRRN.drv")" ] || { echo "key files changed"; exit 1; }

# Key files made by openssl alone give the digest of the key inside.
openssl genrsa -out "$dir/TessDRUN.sys" 2048 2>/dev/null
printf '\000\021\042\063\104\125\146\167\210\231\252\273\314\335\356\377' > "$dir/plain.bin"
openssl pkeyutl -encrypt -inkey "$dir/TessDRUN.sys" -pkeyopt rsa_padding_mode:oaep -in "$dir/plain.bin" -out "$dir/TessBRRN.drv"
digest=$($runner "$tool" digest "$dir" | tr -d '\r')
[ "$digest" = "$expected" ] || { echo "digest of openssl-made files: $digest"; exit 1; }
echo ok

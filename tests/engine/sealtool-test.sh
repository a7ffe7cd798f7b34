#!/bin/sh
# sealtool end to end under Wine, with openssl-made key files.
# Usage: sealtool-test.sh <sealtool.exe> <wine-run> <key fixture folder>
set -eu
tool="$1"
run="$2"
keys="$3"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/src" "$dir/out" "$dir/back"
head -c 100000 /dev/urandom > "$dir/src/data.bin"
cp "$dir/src/data.bin" "$dir/original.bin"
fail() { printf "%s\n" "$*"; exit 1; }
# Windows paths of the host folders (Wine's drive Z:).
w() { echo "Z:$1" | tr / '\\'; }

"$run" "$tool" seal --keys "$(w "$keys/main")" "$(w "$dir/src/data.bin")" --to "$(w "$dir/out")" || fail "seal failed"
cmp -s "$dir/src/data.bin" "$dir/original.bin" || fail "the source changed"
[ "$(head -c 13 "$dir/out/data.bin")" = '$be7847d6f53$' ] || fail "no magic"
info=$("$run" "$tool" info "$(w "$dir/out/data.bin")" | tr -d '\r')
case "$info" in *"sealed, key digest $(cat "$keys/main/company.md5")") ;; *) fail "info: $info" ;; esac

"$run" "$tool" open --keys "$(w "$keys/main")" "$(w "$dir/out/data.bin")" --to "$(w "$dir/back")" || fail "open failed"
cmp -s "$dir/back/data.bin" "$dir/original.bin" || fail "opened bytes differ"

# Another company's keys: status 5, its message, nothing written.
if "$run" "$tool" open --keys "$(w "$keys/other")" "$(w "$dir/out/data.bin")" --to "$(w "$dir/src")" 2>"$dir/err"; then
  fail "opened with the wrong keys"
fi
expected=$(printf '暗号化に使用した暗号キーが違います。復号化できません。' | iconv -f UTF-8 -t CP932)
grep -qF "$expected" "$dir/err" || fail "no message 116: $(cat "$dir/err")"
cmp -s "$dir/src/data.bin" "$dir/original.bin" || fail "the wrong keys wrote a file"

# Existing destination: No on the console leaves it and exits 4 (not overwritten),
# --skip leaves it and exits 0, --overwrite replaces it.
echo old > "$dir/back/data.bin"
status=0
printf 'n\n' | "$run" "$tool" open --keys "$(w "$keys/main")" "$(w "$dir/out/data.bin")" --to "$(w "$dir/back")" 2>/dev/null \
  || status=$?
[ "$status" = 4 ] || fail "declining exited $status"
[ "$(cat "$dir/back/data.bin")" = old ] || fail "overwritten after No"
"$run" "$tool" open --keys "$(w "$keys/main")" --skip "$(w "$dir/out/data.bin")" --to "$(w "$dir/back")" \
  || fail "--skip failed"
[ "$(cat "$dir/back/data.bin")" = old ] || fail "overwritten with --skip"
"$run" "$tool" open --keys "$(w "$keys/main")" --overwrite "$(w "$dir/out/data.bin")" --to "$(w "$dir/back")" \
  || fail "--overwrite failed"
cmp -s "$dir/back/data.bin" "$dir/original.bin" || fail "not overwritten"

# Missing key files: the missing file and the folder are named.
if "$run" "$tool" seal --keys "$(w "$dir")" "$(w "$dir/src/data.bin")" --to "$(w "$dir/out")" 2>"$dir/err"; then
  fail "sealed without key files"
fi
grep -q 'TessDRUN.sys: No such file or directory' "$dir/err" || fail "missing key file not named: $(cat "$dir/err")"
grep -qF "no usable company key files in $(w "$dir")" "$dir/err" || fail "key folder not named: $(cat "$dir/err")"

# A folder is no file to seal; help exits 0, usage errors 2.
if "$run" "$tool" seal --keys "$(w "$keys/main")" "$(w "$dir/src")" --to "$(w "$dir/out")" 2>"$dir/err"; then
  fail "sealed a folder"
fi
grep -q 'src: is a folder; give the files in it' "$dir/err" || fail "folder: $(cat "$dir/err")"
"$run" "$tool" seal --help | grep -q '^usage: sealtool seal' || fail "no help"
status=0
"$run" "$tool" seal --bogus 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "a usage error exited $status"
echo ok

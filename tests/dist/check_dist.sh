#!/usr/bin/env bash
# Builds the `dist` target and checks its layout: exactly the programs, the
# library, the reference Unsealer and the read-mes; Sealdesk carrying the
# Unsealer it will write out; no key file.
#   check_dist.sh BUILD_DIR PAYLOADTOOL UNSEALER
set -euo pipefail
build="$1" payloadtool="$2" unsealer="$3"
dist="$build/dist/Tessaly"
cmake --build "$build" --target dist >/dev/null

expected="README-en.txt README-ja.txt Sealdesk.exe Unsealer.EXE cabtool.exe keytool.exe sealtool.exe unsealtool.exe z4ud.dll"
actual=$(cd "$dist" && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "dist holds: $actual"; echo "expected:   $expected"; exit 1
fi
cmp "$unsealer" "$dist/Unsealer.EXE"
# The container behind Sealdesk.exe holds the very Unsealer of this build.
"$(dirname "$0")/../../scripts/wine-run" "$payloadtool" extract "$dist/Sealdesk.exe" "$build/dist/carried.exe" >/dev/null
cmp "$unsealer" "$build/dist/carried.exe"
rm -f "$build/dist/carried.exe"
grep -q 'Sealdesk' "$dist/README-en.txt"
echo "dist layout ok"

#!/usr/bin/env bash
# The run command: installs what is missing, builds the Windows programs and the
# distribution folder, makes sample company key files and a sample policy, and
# starts the real Sealdesk under Wine through the resident manager's stand-in,
# in encrypt mode (/C) on a sample folder.
# With a display ($DISPLAY set) the window is yours until you close it. Without
# one it runs on a private Xvfb and saves a screenshot of both pages of each
# mode (/C, /D, /E) in build/run/, as a user would see them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
source scripts/build.sh
# The session (and with it the prefix) first: the Windows build runs tools under Wine.
source scripts/wine-session.sh
trap wine_session_end EXIT
wine_session_begin
build_config win64
cmake --build build/win64 --target dist >/dev/null

win="$root/build/win64"
run="$root/build/run"
desk="$run/desk"
winpath() { echo "Z:${1//\//\\}"; }

# A desk of our own: the distribution plus sample key files beside Sealdesk.
rm -rf "$desk" "$run/files" && mkdir -p "$desk" "$run/files/資料"
cp -a "$win/dist/Tessaly/." "$desk/"
printf 'Tessaly sample\r\n' > "$run/files/readme.txt"
printf '見積書\r\n' > "$run/files/資料/見積.txt"
cat > "$run/policy.txt" <<'POLICY'
# Sample policy: every right; plain side C: and Z:, sealed side Z:.
PolicyValid = 1
SelfDecryptAllowed = 1
PlaintextCopyAllowed = 1
PlainSideLetters = CZ
SealedSideLetters = Z
POLICY

scripts/wine-run "$desk/keytool.exe" create "$(winpath "$desk")" >/dev/null

stub=("$root/scripts/wine-run" "$win/tools/residentstub/residentstub.exe" --policy "$(winpath "$run/policy.txt")")
sealdesk_line() { echo "\"$(winpath "$desk/Sealdesk.exe")\" $1 \"$(winpath "$run/files")\\\""; }

if [ -z "${TESS_OWN_XVFB:-}" ]; then
  echo "Starting Sealdesk /C on $DISPLAY with the sample folder $run/files (close it to end)."
  "${stub[@]}" --start "$(sealdesk_line /C)"
  exit 0
fi

driver=("$root/scripts/wine-run" "$win/tools/guidriver/guidriver.exe")
field() { python3 -c 'import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }
for mode in C D E; do
  "${stub[@]}" --start "$(sealdesk_line "/$mode")" >/dev/null &
  stub_pid=$!
  window=$("${driver[@]}" wait-window --exe Sealdesk.exe --title "TS Encrypt Window" --timeout 30000)
  hwnd=$(field "${window%%$'\n'*}" hwnd)   # the window's line; the driver's end line follows
  sleep 0.5
  tools/screenshot.sh "$run/sealdesk-$mode-sources.png"
  "${driver[@]}" click "$hwnd" 1007 >/dev/null   # Next
  sleep 0.5
  tools/screenshot.sh "$run/sealdesk-$mode-destination.png"
  "${driver[@]}" click "$hwnd" 2 >/dev/null      # Close
  "${driver[@]}" wait-exit --exe Sealdesk.exe --timeout 10000 >/dev/null
  wait "$stub_pid"
  echo "Sealdesk /$mode: $run/sealdesk-$mode-sources.png, $run/sealdesk-$mode-destination.png"
done

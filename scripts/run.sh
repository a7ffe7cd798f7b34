#!/usr/bin/env bash
# The run command: installs what is missing, builds the Windows programs and
# starts Unsealer under Wine on a sample self-decrypting file, so that its
# password dialog shows. With a display ($DISPLAY set) the program stays until
# you close it; without one it runs on a private Xvfb, and the command saves a
# screenshot of the dialog to build/run/password-dialog.png and closes it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
source scripts/build.sh
build_config win64

win="$root/build/win64"
run="$root/build/run"
mkdir -p "$run"
sample="$run/sample.exe"
cp "$win/unsealer/Unsealer.exe" "$sample"
printf 'sample payload\r\n' > "$run/sample.CAB"

source scripts/wine-session.sh
trap wine_session_end EXIT
wine_session_begin
scripts/wine-run "$win/tools/payloadtool/payloadtool.exe" append "$sample" "$run/sample.CAB" --count 1 \
  --salt 000102030405060708090a0b0c0d0e0f --check 0123456789abcdef0123456789abcdef

if [ -z "${TESS_OWN_XVFB:-}" ]; then
  echo "Starting $sample on $DISPLAY; close its window to end."
  scripts/wine-run "$sample"
  exit 0
fi

scripts/wine-run "$sample" &
driver=("$root/scripts/wine-run" "$win/tools/guidriver/guidriver.exe")
dialog=$("${driver[@]}" wait-window --exe sample.exe --title "自己復号化" --timeout 20000)
echo "Unsealer is showing: $dialog"
sleep 0.5
tools/screenshot.sh "$run/password-dialog.png"
echo "Screenshot: $run/password-dialog.png"
hwnd=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["hwnd"])' "$dialog")
"${driver[@]}" click "$hwnd" 2
"${driver[@]}" wait-exit --exe sample.exe --timeout 10000

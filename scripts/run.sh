#!/usr/bin/env bash
# The run command: installs what is missing, builds the Windows programs, makes
# a sample self-decrypting file (password "sample") from a few files and starts
# it under Wine, so that Unsealer's password dialog shows. With a display ($DISPLAY set) the program stays until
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
rm -rf "$run/sample" "$run/files" && mkdir -p "$run/files/資料"
printf 'Tessaly sample\r\n' > "$run/files/readme.txt"
printf '見積書\r\n' > "$run/files/資料/見積.txt"

source scripts/wine-session.sh
trap wine_session_end EXIT
wine_session_begin
winpath() { echo "Z:${1//\//\\}"; }
scripts/wine-run "$win/tools/sfxmaker/sfxmaker.exe" "$(winpath "$sample")" --unsealer "$(winpath "$win/unsealer/Unsealer.exe")" \
  --password sample --folder "$(winpath "$run/files")"

if [ -z "${TESS_OWN_XVFB:-}" ]; then
  echo "Starting $sample on $DISPLAY; its password is \"sample\", its files unpack to $run/sample/."
  scripts/wine-run "$sample"
  exit 0
fi

scripts/wine-run "$sample" &
driver=("$root/scripts/wine-run" "$win/tools/guidriver/guidriver.exe")
field() { python3 -c 'import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }
dialog=$("${driver[@]}" wait-window --exe sample.exe --title "自己復号化" --timeout 20000)
echo "Unsealer is showing: $dialog"
sleep 0.5
tools/screenshot.sh "$run/password-dialog.png"
echo "Screenshot: $run/password-dialog.png"
# Without a display nobody can type: enter the password and unpack, as a user would.
"${driver[@]}" set-text "$(field "$dialog" hwnd)" 1000 sample
"${driver[@]}" click "$(field "$dialog" hwnd)" 1001
box=$("${driver[@]}" wait-msgbox --exe sample.exe --timeout 60000)
echo "Unsealer says: $(field "$box" text)"
sleep 0.5
tools/screenshot.sh "$run/result.png"
"${driver[@]}" answer "$(field "$box" hwnd)" ok
"${driver[@]}" wait-exit --exe sample.exe --timeout 10000
echo "Unpacked into $run/sample/:"
find "$run/sample" -type f | sed 's/^/  /'

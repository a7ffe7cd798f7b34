#!/usr/bin/env bash
# Self-decrypting files: the Windows sealtool under Wine against 7-Zip and gcab,
# in one run, on a copy of a corpus in a memory-backed folder (/dev/shm),
# printing time and size ratios (ours / theirs; below 1 is better):
#   pack    sealtool.exe pack   vs 7zz a -mx1 -p... -mhe=on   and   gcab -c -z
#   unpack  sealtool.exe unpack vs 7zz x
# and where pack's time goes: Wine's start, and the same bytes packed as one
# file (the difference is the cost per file: opening, metadata, a folder and
# a compressor flush per file).
#     bench/sfx/bench.sh [CORPUS_FOLDER]        RUNS=3 (best of); default /usr/include
# Uses the win64 build tree (build/win64); Wine's TEMP is pointed into the
# memory-backed folder too, so that the cabinet and the work files lie there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
corpus="${1:-/usr/include}"
runs="${RUNS:-3}"
win="$root/build/win64"
wine_run="$root/scripts/wine-run"
sealtool="$win/tools/sealtool/sealtool.exe"
unsealer="$win/sealdesk/Unsealer.EXE"
export WINEDEBUG=-all

work="$(mktemp -d /dev/shm/sfx-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/temp"
cp -a "$corpus" "$work/corpus"
# Links are stored differently by each tool, and cabinets hold no empty folders: plain files only.
find "$work/corpus" -type l -delete
# Windows names ignore case: of paths that differ only in case (netfilter's
# xt_DSCP.h and xt_dscp.h) the first in sort order stays.
(cd "$work/corpus" && find . -type f | sort | awk '{ k = tolower($0) } seen[k]++ { print }' | xargs -r -d '\n' rm -f)
find "$work/corpus" -depth -type d -empty -delete
mapfile -t names < <(cd "$work/corpus" && find . -type f -printf '%P\n' | sort)
bytes=$(find "$work/corpus" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
stub=$(stat -c %s "$unsealer")
echo "corpus: $corpus, ${#names[@]} files, $bytes bytes; in $work; best of $runs runs, $(nproc) cores"

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
# A Windows program with TEMP in the work folder.
in_wine() { "$wine_run" cmd /c "set TEMP=$(winpath "$work/temp")&& $*"; }

# shellcheck source=../timing.sh
source "$root/bench/timing.sh"
pack() { in_wine "$(winpath "$sealtool")" pack "$(winpath "$work/out.exe")" --password pw --unsealer \
  "$(winpath "$unsealer")" --quiet "$(winpath "$work/corpus")"; }
pack_one() { in_wine "$(winpath "$sealtool")" pack "$(winpath "$work/one.exe")" --password pw --unsealer \
  "$(winpath "$unsealer")" --quiet "$(winpath "$work/one/all.bin")"; }
seven() { (cd "$work" && 7zz a -mx1 -ppw -mhe=on out.7z corpus); }
gcab_pack() { (cd "$work/corpus" && gcab -c -z "$work/out.cab" "${names[@]}"); }

mkdir "$work/one"
(cd "$work/corpus" && cat "${names[@]}") > "$work/one/all.bin"
clean() { rm -rf "$work/out.exe" "$work/one.exe" "$work/out.7z" "$work/out.cab" "$work/temp"/*; }
t_wine=$(best in_wine exit)
t_pack=$(best pack)
t_one=$(best pack_one)
t_7z_a=$(best seven)
t_gcab=$(best gcab_pack)
pack >/dev/null; seven >/dev/null; gcab_pack >/dev/null
s_pack=$(stat -c %s "$work/out.exe")
s_7z=$(stat -c %s "$work/out.7z")
s_gcab=$(stat -c %s "$work/out.cab")

clean() { rm -rf "$work/x1" "$work/x2" "$work/temp"/*; }
unpack() { in_wine "$(winpath "$sealtool")" unpack "$(winpath "$work/out.exe")" --password pw --to \
  "$(winpath "$work/x1")" --quiet; }
t_unpack=$(best unpack)
t_7z_x=$(best 7zz x -ppw -o"$work/x2" "$work/out.7z")
unpack >/dev/null
diff -r "$work/x1" "$work/corpus" >/dev/null || { echo "unpacked tree differs" >&2; exit 1; }

printf 'pack    sealtool %7.3fs %11d bytes | 7zz a -mx1 -mhe=on %7.3fs %11d bytes | gcab -z %7.3fs %11d bytes\n' \
  "$t_pack" "$s_pack" "$t_7z_a" "$s_7z" "$t_gcab" "$s_gcab"
printf '        time vs 7zz %s (goal <= 1), vs gcab %s; size vs 7zz %s, vs gcab + stub %s (goal <= 1)\n' \
  "$(ratio "$t_pack" "$t_7z_a")" "$(ratio "$t_pack" "$t_gcab")" "$(ratio "$s_pack" "$s_7z")" \
  "$(ratio "$s_pack" "$((s_gcab + stub))")"
printf 'unpack  sealtool %7.3fs | 7zz x %7.3fs | time %s (goal <= 1)\n' "$t_unpack" "$t_7z_x" "$(ratio "$t_unpack" "$t_7z_x")"
printf 'where   Wine start %.3fs; the same bytes as one file %.3fs; so %.1f ms per file\n' "$t_wine" "$t_one" \
  "$(awk -v p="$t_pack" -v o="$t_one" -v n="${#names[@]}" 'BEGIN { printf "%.1f", (p - o) * 1000 / n }')"

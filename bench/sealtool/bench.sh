#!/usr/bin/env bash
# The native sealtool against 7-Zip and cp, in one run, on a memory-backed
# folder (/dev/shm), printing the ratios (ours / theirs; below 1 is better):
#   pack    sealtool pack     vs 7zz a -mx1 -p... -mhe=on   (a copy of the corpus, default /usr/include)
#   unpack  sealtool unpack   vs 7zz x
#   seal    sealtool seal     vs cp, on a 1 GiB file         (goal: at most 1.3)
#   open    sealtool open     vs cp
#     bench/sealtool/bench.sh [CORPUS_FOLDER]        RUNS=3 (best of), MIB=1024
# Builds an optimised sealtool and keytool (no sanitizers) in build/bench-release
# first, or uses BUILD=<native release tree>.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
corpus="${1:-/usr/include}"
runs="${RUNS:-3}"
mib="${MIB:-1024}"
build="${BUILD:-$root/build/bench-release}"

if [ -z "${BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target sealtool keytool -- -j2 >/dev/null
fi
sealtool="$build/tools/sealtool/sealtool"
keytool="$build/tools/keytool/keytool"

work="$(mktemp -d /dev/shm/sealtool-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
# The work files (the engine's TSV4TMP-<uid>, pack's and unpack's cabinets) lie on it too.
export TMPDIR="$work"
cp -a "$corpus" "$work/corpus"
# Links are stored differently by each tool, and cabinets hold no empty folders: plain files only.
find "$work/corpus" -type l -delete
find "$work/corpus" -depth -type d -empty -delete
files=$(find "$work/corpus" -type f | wc -l)
bytes=$(find "$work/corpus" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
# pack wraps the Unsealer program; its bytes only add a constant copy.
head -c 200000 /dev/urandom > "$work/Unsealer.EXE"
mkdir "$work/keys"
"$keytool" create "$work/keys" --bits 2048 >/dev/null
head -c $((mib * 1048576)) /dev/urandom > "$work/big.bin"
echo "corpus: $corpus, $files files, $bytes bytes; seal/open: $mib MiB; in $work; best of $runs runs, $(nproc) cores"

# shellcheck source=../timing.sh
source "$root/bench/timing.sh"

clean() { rm -rf "$work/out.exe" "$work/out.7z" "$work/x1" "$work/x2" "$work/sealed" "$work/opened" "$work/copy.bin"; }
t_pack=$(best "$sealtool" pack "$work/out.exe" --password pw --unsealer "$work/Unsealer.EXE" --quiet "$work/corpus")
t_7z_a=$(best 7zz a -mx1 -ppw -mhe=on "$work/out.7z" "$work/corpus")
"$sealtool" pack "$work/out.exe" --password pw --unsealer "$work/Unsealer.EXE" --quiet "$work/corpus"
7zz a -mx1 -ppw -mhe=on "$work/out.7z" "$work/corpus" >/dev/null
s_pack=$(stat -c %s "$work/out.exe")
s_7z=$(stat -c %s "$work/out.7z")
clean() { rm -rf "$work/x1" "$work/x2"; }
t_unpack=$(best "$sealtool" unpack "$work/out.exe" --password pw --to "$work/x1" --quiet)
t_7z_x=$(best 7zz x -ppw -o"$work/x2" "$work/out.7z")
"$sealtool" unpack "$work/out.exe" --password pw --to "$work/x1" --quiet
diff -r "$work/x1" "$work/corpus" >/dev/null || { echo "unpacked tree differs" >&2; exit 1; }
clean

clean() { rm -rf "$work/sealed" "$work/copy.bin"; }
t_seal=$(best "$sealtool" seal --keys "$work/keys" "$work/big.bin" --to "$work/sealed" --quiet)
t_cp1=$(best cp "$work/big.bin" "$work/copy.bin")
"$sealtool" seal --keys "$work/keys" "$work/big.bin" --to "$work/sealed" --quiet
clean() { rm -rf "$work/opened" "$work/copy.bin"; }
t_open=$(best "$sealtool" open --keys "$work/keys" "$work/sealed/big.bin" --to "$work/opened" --quiet)
t_cp2=$(best cp "$work/sealed/big.bin" "$work/copy.bin")
"$sealtool" open --keys "$work/keys" "$work/sealed/big.bin" --to "$work/opened" --quiet
cmp -s "$work/opened/big.bin" "$work/big.bin" || { echo "opened file differs" >&2; exit 1; }

printf 'pack    sealtool %7.3fs %11d bytes | 7zz a -mx1 -mhe=on %7.3fs %11d bytes | time %s (goal <= 1), size %s\n' \
  "$t_pack" "$s_pack" "$t_7z_a" "$s_7z" "$(ratio "$t_pack" "$t_7z_a")" "$(ratio "$s_pack" "$s_7z")"
printf 'unpack  sealtool %7.3fs | 7zz x %7.3fs | time %s (goal <= 1)\n' "$t_unpack" "$t_7z_x" "$(ratio "$t_unpack" "$t_7z_x")"
printf 'seal    sealtool %7.3fs | cp %7.3fs | time %s (goal <= 1.3)\n' "$t_seal" "$t_cp1" "$(ratio "$t_seal" "$t_cp1")"
printf 'open    sealtool %7.3fs | cp %7.3fs | time %s (goal <= 1.3)\n' "$t_open" "$t_cp2" "$(ratio "$t_open" "$t_cp2")"

#!/usr/bin/env bash
# Times cabinet creation against gcab and extraction against cabextract on one
# corpus, in one run, and prints the ratios (ours / theirs; below 1 is better).
#   bench/cabinet/bench.sh [CORPUS_FOLDER]      default: /usr/include
# Builds an optimised cabtool (no sanitizers) in build/bench-release first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
corpus="${1:-/usr/include}"
runs="${RUNS:-3}"

cmake -S "$root" -B "$root/build/bench-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_SANITIZE=OFF >/dev/null
cmake --build "$root/build/bench-release" --target cabtool -- -j2 >/dev/null
cabtool="$root/build/bench-release/tools/cabtool/cabtool"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$corpus"
mapfile -t files < <(find . -type f -printf '%P\n' | LC_ALL=C sort)
bytes=$(cat "${files[@]}" | wc -c)
echo "corpus: $corpus, ${#files[@]} files, $bytes bytes, best of $runs runs, $(nproc) cores"

# Best wall time of $runs runs of a command, in seconds.
best() {
  local best_time="" t0 t1 t
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }  # warm the caches
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
    t=$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.3f", a - b }')
    if [ -z "$best_time" ] || awk -v a="$t" -v b="$best_time" 'BEGIN { exit !(a < b) }'; then best_time=$t; fi
  done
  echo "$best_time"
}

# Each extraction goes to a fresh folder; old ones are removed outside the timing.
n=0
extract_ours()   { n=$((n + 1)); mkdir "$work/x1.$n"; "$cabtool" extract "$work/ours.cab" "$work/x1.$n"; }
extract_theirs() { n=$((n + 1)); mkdir "$work/x2.$n"; cabextract -q -d "$work/x2.$n" "$work/ours.cab"; }

t_ours=$(best "$cabtool" create "$work/ours.cab" "${files[@]}")
t_gcab=$(best gcab -c -z "$work/gcab.cab" "${files[@]}")
s_ours=$(stat -c %s "$work/ours.cab")
s_gcab=$(stat -c %s "$work/gcab.cab")
t_x_ours=$(best extract_ours)
t_x_theirs=$(best extract_theirs)
diff -r "$work/x1.1" "$work/x2.1" >/dev/null || { echo "extracted trees differ" >&2; exit 1; }

printf 'create   cabtool %7.3fs %11d bytes | gcab -c -z %7.3fs %11d bytes\n' "$t_ours" "$s_ours" "$t_gcab" "$s_gcab"
printf 'extract  cabtool %7.3fs                   | cabextract %7.3fs\n' "$t_x_ours" "$t_x_theirs"
printf 'ratios   create time %.2f (target <= 0.60), size %.3f (target <= 1.00), extract time %.2f (target <= 1.00)\n' \
  "$(awk -v a="$t_ours" -v b="$t_gcab" 'BEGIN { print a / b }')" \
  "$(awk -v a="$s_ours" -v b="$s_gcab" 'BEGIN { print a / b }')" \
  "$(awk -v a="$t_x_ours" -v b="$t_x_theirs" 'BEGIN { print a / b }')"

# Timing helpers for the benchmark scripts (sourced). The script sets `runs`
# and defines `clean`, which runs untimed before every run.

# Best wall time of $runs runs of a command, in seconds.
best() {
  local best_time="" t0 t1 t
  for _ in $(seq "$runs"); do
    clean
    t0=$(date +%s.%N); "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; t1=$(date +%s.%N)
    t=$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.3f", a - b }')
    if [ -z "$best_time" ] || awk -v a="$t" -v b="$best_time" 'BEGIN { exit !(a < b) }'; then best_time=$t; fi
  done
  echo "$best_time"
}

# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

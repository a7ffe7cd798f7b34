#!/usr/bin/env bash
# Fails when Unsealer.exe grows past its limit: every self-decrypting file
# carries a copy of it.
#   check_size.sh PROGRAM LIMIT_BYTES LINK_MAP BUILD_DIR
set -euo pipefail
program="$1" limit="$2" map="$3" build="$4"
size=$(stat -c %s "$program")
echo "$(basename "$program"): $size bytes (limit $limit)"
((size <= limit)) && exit 0
cat <<MESSAGE
$(basename "$program") is $size bytes, $((size - limit)) over its limit of $limit.
Find what grew (from the repository root), and compare each with the same on the main branch:
  bytes per library member, from the link map written at every link:
    python3 scripts/linkmap-sizes.py $map --objects
  single functions and tables (link once more without -s, then list the symbols):
    (cd $build && ninja -t commands unsealer/Unsealer.exe | tail -1 | sed 's/ -s / /; s#-o unsealer/Unsealer.exe#-o /tmp/Unsealer-symbols.exe#' | sh)
    x86_64-w64-mingw32-nm --size-sort -S -C /tmp/Unsealer-symbols.exe | tail -40
docs/internals.md (Unsealer) lists what keeps it small and what each part gained.
MESSAGE
exit 1

#!/usr/bin/env bash
# Saves the X screen of the display Wine draws on as a PNG: screenshot.sh OUT.png
# (one GetImage of the root window; see rootshot.py for why not xwd).
set -euo pipefail
out="${1:?usage: screenshot.sh OUT.png}"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../scripts/wine-env.sh"
python3 "$here/rootshot.py" "$DISPLAY" | pnmtopng > "$out"

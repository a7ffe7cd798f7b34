#!/usr/bin/env bash
# Saves the X root window of the display Wine draws on as a PNG: screenshot.sh OUT.png
set -euo pipefail
out="${1:?usage: screenshot.sh OUT.png}"
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-env.sh"
xwd -root -silent -display "$DISPLAY" | xwdtopnm 2>/dev/null | pnmtopng > "$out"

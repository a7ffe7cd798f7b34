#!/usr/bin/env bash
# The test command: installs what is missing, builds every configuration and
# runs all tests (native with ASan/UBSan, fuzz smoke runs, Windows under Wine).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
source scripts/build.sh
build_config native
build_config fuzz
build_config win64

(cd build/native && ctest --output-on-failure -j"$(nproc)")
(cd build/fuzz && ctest --output-on-failure -j"$(nproc)")

# Windows tests draw on a private X server, never on the user's display.
export DISPLAY="${TESS_TEST_DISPLAY:-:87}" TESS_OWN_XVFB=1
source scripts/wine-session.sh
trap wine_session_end EXIT
wine_session_begin
(cd build/win64 && ctest --output-on-failure)
echo "All tests passed."

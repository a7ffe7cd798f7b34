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

# Windows tests draw on a private X server, never on the user's display. The
# session starts before the Windows build, which runs tools under Wine: the
# prefix is then made once, by wine_session_begin, not on the fly by the build.
export DISPLAY="${TESS_TEST_DISPLAY:-:87}" TESS_OWN_XVFB=1
source scripts/wine-session.sh
trap wine_session_end EXIT
wine_session_begin
build_config win64

(cd build/native && ctest --output-on-failure -j"$(nproc)")
(cd build/fuzz && ctest --output-on-failure -j"$(nproc)")

if ! (cd build/win64 && ctest --output-on-failure); then
  # Failures with the wineserver alive are our programs' own.
  wine_session_server_alive && exit 1
  # Wine 8's wineserver can die of a segmentation fault mid-suite, taking
  # every running program with it (the known trigger, libgcrypt's query of the
  # handle list, is filtered out: see crypto/GcryptSystemQueries.h). The failed
  # tests run once more on a fresh server; a real fault fails again.
  echo "test: the wineserver died during the Windows tests; cores: $(wine_server_cores | tr '\n' ' ')" >&2
  echo "test: running the failed Windows tests once more on a fresh wineserver" >&2
  wine_session_end
  wine_session_begin
  (cd build/win64 && ctest --output-on-failure --rerun-failed)
fi
echo "All tests passed."

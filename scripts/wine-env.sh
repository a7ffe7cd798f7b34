# Environment shared by everything that starts Wine: a prefix inside the build
# folder (never the user's own), Japanese locale so that the ANSI code page is
# 932, no debug chatter, no Mono/Gecko installers.
_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$_root/build/wineprefix}"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8
# Without a display of our own we draw on a private Xvfb.
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:87 TESS_OWN_XVFB=1
fi
export WINESERVER=/usr/lib/wine/wineserver
unset _root

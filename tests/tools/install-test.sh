#!/bin/sh
# cmake --install puts sealtool under a prefix, and cpack makes a Debian
# package holding it as /usr/bin/sealtool.
# Usage: install-test.sh <native build tree>
set -eu
build="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { printf "%s\n" "$*"; exit 1; }

cmake --install "$build" --prefix "$dir/prefix" >/dev/null
"$dir/prefix/bin/sealtool" --help | grep -q '^usage: sealtool seal' || fail "the installed sealtool does not run"

(cd "$dir" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir/package" >/dev/null) || fail "cpack failed"
deb=$(ls "$dir"/package/sealtool_*.deb) || fail "no sealtool_*.deb"
[ "$(dpkg-deb -f "$deb" Package)" = sealtool ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
dpkg-deb -c "$deb" | grep -q ' \./usr/bin/sealtool$' || fail "no /usr/bin/sealtool in $deb"
dpkg-deb -x "$deb" "$dir/root"
"$dir/root/usr/bin/sealtool" info "$0" | grep -q ': plain$' || fail "the packaged sealtool does not run"
echo ok

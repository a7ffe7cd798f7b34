# Sourced by the run and test commands: an X server, the Wine prefix and one
# persistent wineserver for the whole session; `wine_session_end` stops them.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"

# The wineserver serving $WINEPREFIX, if any: it works in a folder named after
# the prefix's device and inode.
_prefix_server_pid() {
  local id pid
  id=$(printf 'server-%x-%x' "0x$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for pid in $(pgrep -f /usr/lib/wine/wineserver); do
    if [[ "$(readlink "/proc/$pid/cwd")" == */"$id" ]]; then echo "$pid"; return 0; fi
  done
  return 1
}
_prefix_server_running() { _prefix_server_pid >/dev/null; }

_x_server_answers() { xwd -root -silent -display "$DISPLAY" >/dev/null 2>&1; }

_started_xvfb=""
_own_wineserver=""
_session_server_pid=""
_session_server_dir=""
wine_session_begin() {
  # Probe the server itself: a killed Xvfb can leave its socket file behind.
  if [ -n "${TESS_OWN_XVFB:-}" ] && ! _x_server_answers; then
    rm -f "/tmp/.X${DISPLAY#:}-lock" "/tmp/.X11-unix/X${DISPLAY#:}"
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    _started_xvfb=$!
    for _ in $(seq 100); do _x_server_answers && break; sleep 0.1; done
  fi
  if [ ! -f "$WINEPREFIX/.project-ready" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    # Dialog templates ask for "ＭＳ Ｐゴシック"; map it (and its relatives) to IPA fonts.
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    local pairs=("ＭＳ Ｐゴシック=IPAPGothic" "MS PGothic=IPAPGothic" "ＭＳ ゴシック=IPAGothic"
                 "MS Gothic=IPAGothic" "MS UI Gothic=IPAPGothic" "MS Shell Dlg=IPAPGothic")
    for pair in "${pairs[@]}"; do
      /usr/lib/wine/wine64 reg add "$key" /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f >/dev/null 2>&1
    done
    # One virtual desktop, so that Wine draws captions and screenshots show them.
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f >/dev/null 2>&1
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1024x768 /f >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$WINEPREFIX/.project-ready"
  fi
  # A wineserver already serving this prefix belongs to someone else's session.
  if ! _prefix_server_running; then _own_wineserver=1; fi
  # A crashing wineserver leaves a core in its working folder (see wine_server_cores).
  (ulimit -c unlimited 2>/dev/null; "$WINESERVER" -p) || true  # fails harmlessly when the server already runs
  # The daemon may take a moment to settle in its folder (longer after a crash).
  for _ in $(seq 50); do _session_server_pid=$(_prefix_server_pid) && break; sleep 0.1; done
  if [ -n "$_session_server_pid" ]; then _session_server_dir=$(readlink "/proc/$_session_server_pid/cwd"); fi
  # Start the prefix's background services now, detached from our output, so
  # that they do not hold a test's output pipe open after the test has ended.
  /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
}

# True while the wineserver of this session still serves the prefix; false
# once it has died (and perhaps been replaced by one a later program started).
wine_session_server_alive() {
  [ -n "$_session_server_pid" ] && [ "$(_prefix_server_pid)" = "$_session_server_pid" ]
}

# Core files a crashed wineserver of this session left, one per line.
wine_server_cores() {
  [ -n "$_session_server_dir" ] && ls -d "$_session_server_dir"/core* 2>/dev/null || true
}

# Wine programs of this prefix that are still there. A wineserver that crashed
# leaves its programs behind, hung, where `wineserver -k` cannot reach them.
_prefix_programs() {
  local pid
  for pid in $(pgrep -f 'wine|\.exe'); do
    [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == /usr/lib/wine/* ]] || continue
    tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}

wine_session_end() {
  if [ -n "$_own_wineserver" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    local leftovers
    leftovers=$(_prefix_programs)
    if [ -n "$leftovers" ]; then kill -KILL $leftovers 2>/dev/null || true; fi
  fi
  if [ -n "$_started_xvfb" ]; then kill "$_started_xvfb" 2>/dev/null || true; fi
}

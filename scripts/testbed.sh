#!/bin/bash
# The Wine test bed: a private Wine prefix and an Xvfb display of its own, for
# running the Windows programs and tests. It ends only what it started: its
# Xvfb by pid and the wineserver of its own prefix.
#
#   scripts/testbed.sh [--root DIR] run COMMAND [ARGS...]
#       start the bed, run COMMAND inside it (wine programs through
#       scripts/wine-run.sh or plain `wine`), tear it down; COMMAND's exit code
#   scripts/testbed.sh [--root DIR] start
#       start the bed and print the environment to use it (eval "$(...)")
#   scripts/testbed.sh [--root DIR] stop
#       tear down a bed started with `start`
#
# DIR holds the prefix (DIR/prefix), its HOME (DIR/home) and the bed's own
# files (DIR/testbed); default $VARNEX_WINE_ROOT or build/wine. One bed per
# DIR at a time: a second `run` on the same DIR waits for the first. The Wine
# environment comes from scripts/wine-env.sh.
#   VARNEX_WINEDEBUG  Wine's WINEDEBUG channels (default -all, quiet);
#                     e.g. VARNEX_WINEDEBUG=err+all,warn+hook for logging
#   VARNEX_SCREEN     the Xvfb screen, WIDTHxHEIGHTxDEPTH (default 1024x768x24)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

root=${VARNEX_WINE_ROOT:-$(dirname "$here")/build/wine}
if [ "${1:-}" = "--root" ]; then
  root=$2
  shift 2
fi
mkdir -p "$root"
root=$(cd "$root" && pwd)
bed="$root/testbed"
mkdir -p "$bed"

. "$here/wine-env.sh" "$root"

# Creates the prefix once: windows unmanaged by X (no window manager here;
# managed windows make every hide and destroy block for seconds), and the
# chart's face mapped (scripts/map-tibetan-font.sh).
ensure_prefix() {
  local stamp="$WINEPREFIX/.varnex-testbed-2"
  [ -f "$stamp" ] && return 0
  (
    flock 9
    if [ ! -f "$stamp" ]; then
      [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
      "$here/map-tibetan-font.sh" || true
      wineserver -w
      touch "$stamp"
    fi
  ) 9>"$root/.init.lock"
}

start_xvfb() {
  # -displayfd: Xvfb takes the first free display itself and names it once
  # it accepts clients, so parallel beds never race for a number.
  rm -f "$bed/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${VARNEX_SCREEN:-1024x768x24}" \
    3>"$bed/display" >"$bed/xvfb.log" 2>&1 &
  echo $! >"$bed/xvfb.pid"
  local i
  for i in $(seq 200); do
    if [ -s "$bed/display" ]; then
      export DISPLAY=":$(tr -d '[:space:]' <"$bed/display")"
      return 0
    fi
    kill -0 "$(cat "$bed/xvfb.pid")" 2>/dev/null || break
    sleep 0.05
  done
  echo "testbed: Xvfb did not start; see $bed/xvfb.log" >&2
  return 1
}

stop_bed() {
  # Every Wine process of this prefix ends with its wineserver.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -f "$bed/xvfb.pid" ]; then
    local pid
    pid=$(cat "$bed/xvfb.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$bed/xvfb.pid" "$bed/display"
  fi
}

print_env() {
  local v
  for v in VARNEX_WINE_ROOT WINEPREFIX HOME WINEARCH WINEDLLOVERRIDES WINEDEBUG DISPLAY; do
    printf 'export %s=%q\n' "$v" "${!v}"
  done
  echo "export VARNEX_TESTBED=1"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
  run)
    [ $# -gt 0 ] || { echo "usage: $0 [--root DIR] run COMMAND [ARGS...]" >&2; exit 2; }
    exec 8>"$bed/lock"
    flock 8
    ensure_prefix
    trap stop_bed EXIT
    start_xvfb
    export VARNEX_TESTBED=1
    # In the background, so that a timeout's SIGTERM reaches this shell at
    # once and the bed is still torn down.
    "$@" &
    child=$!
    trap 'kill "$child" 2>/dev/null; exit 143' TERM INT HUP
    status=0
    wait "$child" || status=$?
    exit $status
    ;;
  start)
    ensure_prefix
    start_xvfb
    print_env
    ;;
  stop)
    stop_bed
    ;;
  *)
    sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac

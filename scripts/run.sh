#!/bin/bash
# Builds everything and starts the keyboard manager Varnel.exe under Wine.
#
# With a display ($DISPLAY set, not under CI) the keyboard window opens there
# and stays until you close it (Keyboard > Exit, or the notification icon's
# Close). Without one, Wine runs on an Xvfb display of its own: the manager
# starts as on a first start, Scroll Lock switches Tibetan input on, a
# screenshot of the keyboard window is saved to build/keyboard.png, and
# Keyboard > Exit closes the manager (Alt+F4 would only hide the chart), which
# stores its settings (printed at the end).
#   scripts/run.sh [--screenshot]   --screenshot: the Xvfb run even with a
#                                   display, and the screenshot replaces the
#                                   README's docs/keyboard.png
#   VARNEX_WINE_ROOT  the Wine prefix's directory (default build/wine)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
program=$root/build/windows-x64/bin/Varnel.exe
screenshot=$root/build/keyboard.png
if [ "${1:-}" = "--screenshot" ]; then screenshot=$root/docs/keyboard.png; fi
title="Keyboard : Tibetan - JOLA (Normal)    Activation Key : Scroll Lock"

# The keyboard window's face "Microsoft Himalaya" is a Windows font: Wine's
# font replacements show Debian's Tibetan Machine Uni in its place.
map_tibetan_font() {
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft Himalaya' /t REG_SZ \
    /d 'Tibetan Machine Uni' /f >/dev/null 2>&1
}

# The X window whose title matches the pattern, waiting up to 30 s.
window_titled() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Runs inside the test bed (its own Xvfb and the project's prefix):
#   run.sh --inside-testbed SCREENSHOT
if [ "${1:-}" = "--inside-testbed" ]; then
  screenshot=$2
  map_tibetan_font
  wine reg delete 'HKLM\SOFTWARE\JOLA\Orvenda' /f /reg:64 >/dev/null 2>&1 || true
  wine "$program" &
  varnel=$!
  window=$(window_titled '^Keyboard : ') || { echo "Varnel.exe showed no window" >&2; exit 1; }
  # Scroll Lock, typed into the keyboard window, switches Tibetan input on; a
  # press lost while Wine is still starting up is tried again.
  for _ in 1 2 3; do
    xdotool getwindowname "$window" | grep -q Tibetan && break
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool key Scroll_Lock
    for _ in $(seq 50); do
      xdotool getwindowname "$window" | grep -q Tibetan && break
      sleep 0.1
    done
  done
  if [ "$(xdotool getwindowname "$window")" != "$title" ]; then
    echo "the title is not \"$title\" but \"$(xdotool getwindowname "$window")\"" >&2
    exit 1
  fi
  sleep 1  # the labels are written in the same refresh as the title; let them paint
  mkdir -p "$(dirname "$screenshot")"
  import -window "$window" "$screenshot"
  echo "Screenshot of the keyboard window: ${screenshot#"$root"/}"
  # Keyboard > Exit: F10 opens the menu bar at its first menu, Up wraps to
  # that menu's last item.
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key F10
  sleep 0.3
  xdotool key Down
  sleep 0.3
  xdotool key Up Return
  wait "$varnel"
  echo "Settings stored when it closed:"
  wine reg query 'HKLM\SOFTWARE\JOLA\Orvenda' /reg:64 | tr -d '\r' | sed -e '/^$/d'
  exit 0
fi

scripts/ensure-packages.sh
cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64

echo "JOLA: bk. Sis bde legs/"
build/native/tools/varnex-type "bk. Sis bde legs/"
echo "ACIP: b-kra shis b-de leg-s,"
build/native/tools/varnex-type --layout acip "b-kra shis b-de leg-s,"

export VARNEX_WINE_ROOT=${VARNEX_WINE_ROOT:-$root/build/wine}
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ "${1:-}" != "--screenshot" ]; then
  . scripts/wine-env.sh "$VARNEX_WINE_ROOT"
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
  map_tibetan_font
  echo "Varnel.exe runs: Scroll Lock switches Tibetan input on and off (see the README if"
  echo "its light does not stay on under X); the close box hides the chart to the"
  echo "notification area, Keyboard > Exit quits."
  exec wine "$program"
fi
echo "Starting Varnel.exe under Wine on a display of its own"
exec scripts/testbed.sh run "$root/scripts/run.sh" --inside-testbed "$screenshot"

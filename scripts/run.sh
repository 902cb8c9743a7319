#!/bin/bash
# Builds everything and starts the keyboard manager Varnel.exe under Wine.
#
# With a display ($DISPLAY set, not under CI) the keyboard window opens there
# and stays until you close it (Keyboard > Exit, or the notification icon's
# Close). Without one, Wine runs on an Xvfb display of its own: the manager
# starts as on a first start, Scroll Lock (pressed in notepad: the chart
# never takes the keyboard) switches Tibetan input on, a screenshot of the
# keyboard window is saved to build/keyboard.png, and WM_CLOSE (what
# Keyboard > Exit sends; Alt+F4 would only hide the chart) closes the
# manager, which stores its settings (printed at the end).
#   scripts/run.sh [--screenshot]   --screenshot: the Xvfb run even with a
#                                   display, at 150 % on a 1920 x 1080
#                                   screen, and the screenshot replaces the
#                                   README's docs/keyboard.png
#   scripts/run.sh --prefix-only    sets up the prefix as the desktop run
#                                   does (the Tibetan face, the activation
#                                   key) and starts nothing
#   VARNEX_WINE_ROOT  the Wine prefix's directory (default build/wine)
#
# On a desktop whose keymap binds no modifier to Scroll Lock, X keeps no
# state for it and Wine switches its light off again at the next key, so
# Tibetan input would end at once: the prefix then takes Num Lock as its
# activation key (unless another key was chosen there), and run.sh says so.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
program=$root/build/windows-x64/bin/Varnel.exe
screenshot=$root/build/keyboard.png
screenshot_dpi=96
# The README's screenshot: the chart at 150 % on a 1920 x 1080 screen.
if [ "${1:-}" = "--screenshot" ]; then
  screenshot=$root/docs/keyboard.png
  screenshot_dpi=144
  export VARNEX_SCREEN=${VARNEX_SCREEN:-1920x1080x24}
fi
title="Keyboard : Tibetan - JOLA (Normal)    Activation Key : Scroll Lock"

# True when the display's keymap binds a modifier to the key (a keysym such
# as Scroll_Lock): X keeps the state, and so the light, only of those.
has_modifier() {
  xmodmap -pm 2>/dev/null | sed -n '/^[a-z]/s/^[a-z0-9]* *//p' | grep -qw "$1"
}

# Without a modifier for Scroll Lock, Num Lock (or else Caps Lock) becomes
# the prefix's activation key, when the stored one is Scroll Lock (0) or none.
choose_activation_key() {
  command -v xmodmap >/dev/null || return 0
  has_modifier Scroll_Lock && return 0
  local stored
  stored=$(wine reg query 'HKLM\SOFTWARE\JOLA\Orvenda' /v ActivationKey /reg:64 2>/dev/null |
    tr -d '\r' | awk '$1 == "ActivationKey" { print $3 }' || true)
  case "$stored" in '' | 0x0) ;; *) return 0 ;; esac
  local number name
  if has_modifier Num_Lock; then
    number=1 name="Num Lock"
  elif has_modifier Caps_Lock; then
    number=2 name="Caps Lock"
  else
    return 0
  fi
  wine reg add 'HKLM\SOFTWARE\JOLA\Orvenda' /v ActivationKey /t REG_DWORD /d "$number" /f \
    /reg:64 >/dev/null 2>&1
  echo "$name switches Tibetan input here: this display's keymap gives Scroll Lock no modifier, so X would turn its light off at the next key (see the README to bind it)."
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
#   run.sh --inside-testbed SCREENSHOT DPI
if [ "${1:-}" = "--inside-testbed" ]; then
  screenshot=$2
  dpi=${3:-96}
  # The 64-bit loader, for the 64-bit programs that this run drives.
  wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
  # The test bed's own display: Scroll Lock keeps its light with a modifier.
  xmodmap -e 'add mod3 = Scroll_Lock'
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wine reg delete 'HKLM\SOFTWARE\JOLA\Orvenda' /f /reg:64 >/dev/null 2>&1 || true
  wine "$program" &
  varnel=$!
  window=$(window_titled '^Keyboard : ') || { echo "Varnel.exe showed no window" >&2; exit 1; }
  # The chart never takes the keyboard: Scroll Lock is pressed in a 64-bit
  # notepad (the 64-bit hook's), clicked to take the keyboard; a press lost
  # while Wine is still starting up is tried again.
  "$wine64" notepad &
  notepad=$!
  editor=$(window_titled 'Notepad') || { echo "notepad showed no window" >&2; exit 1; }
  for _ in 1 2 3; do
    xdotool getwindowname "$window" | grep -q Tibetan && break
    xdotool mousemove --window "$editor" 60 80 click 1
    sleep 0.3
    xdotool key Scroll_Lock
    for _ in $(seq 50); do
      xdotool getwindowname "$window" | grep -q Tibetan && break
      sleep 0.1
    done
  done
  kill "$notepad" 2>/dev/null || true
  wait "$notepad" 2>/dev/null || true
  if [ "$(xdotool getwindowname "$window")" != "$title" ]; then
    echo "the title is not \"$title\" but \"$(xdotool getwindowname "$window")\"" >&2
    exit 1
  fi
  sleep 1  # the labels are written in the same refresh as the title; let them paint
  mkdir -p "$(dirname "$screenshot")"
  import -window "$window" "$screenshot"
  echo "Screenshot of the keyboard window at $((dpi * 100 / 96)) %: ${screenshot#"$root"/}"
  # What Keyboard > Exit does: WM_CLOSE, which taskkill (without /f) sends;
  # the 64-bit one, which sees the 64-bit manager.
  "$wine64" taskkill /im Varnel.exe >/dev/null 2>&1 || true
  wait "$varnel"
  wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  echo "Settings stored when it closed:"
  wine reg query 'HKLM\SOFTWARE\JOLA\Orvenda' /reg:64 | tr -d '\r' | sed -e '/^$/d'
  exit 0
fi

# Runs inside a Wine environment (the test bed's, or the one set below).
if [ "${1:-}" = "--prefix-only" ]; then
  [ -n "${WINEPREFIX:-}" ] || . scripts/wine-env.sh "${VARNEX_WINE_ROOT:-$root/build/wine}"
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
  scripts/map-tibetan-font.sh
  choose_activation_key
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
  scripts/map-tibetan-font.sh
  choose_activation_key
  echo "Varnel.exe runs: the activation key (Scroll Lock unless said otherwise) switches"
  echo "Tibetan input on and off; click the chart's keys to type them; the close box"
  echo "hides the chart to the notification area, Keyboard > Exit quits."
  exec wine "$program"
fi
echo "Starting Varnel.exe under Wine on a display of its own"
exec scripts/testbed.sh run "$root/scripts/run.sh" --inside-testbed "$screenshot" "$screenshot_dpi"

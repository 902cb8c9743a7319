#!/bin/bash
# Installs the release package into a fresh Wine prefix, checks what the
# installer put where, types Tibetan with the installed keyboard, ends the
# session while it runs, updates the install while the keyboard runs (and a
# 32-bit helper without its manager) and uninstalls it while it runs again
# with its 32-bit helper (asked for with VARNEX_HELPER32=1, as Wine needs);
# installs into a folder that holds the user's files; uninstalls while
# another program holds Varnex.dll.
#
#   install_test.sh --setup SETUP.exe --zip PORTABLE.zip --version X.Y.Z \
#                   --product "PRODUCT NAME" --work DIR [--typing-test EXE] \
#                   [--hold-library HOLD]
#
# Everything happens under DIR, deleted first: a test bed of its own
# (scripts/testbed.sh: prefix, HOME and Xvfb display), so no other hook or
# manager is in sight. EXE is install_typing_tests.exe, which types into
# notepad while the installed manager runs; HOLD is varnex-hold-library.exe.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$(dirname "$here")")

args=("$@")
setup= zip= version= product= work= typing_test= hold_library=
while [ $# -gt 0 ]; do
  case $1 in
    --setup) setup=$2 ;;
    --zip) zip=$2 ;;
    --version) version=$2 ;;
    --product) product=$2 ;;
    --work) work=$2 ;;
    --typing-test) typing_test=$2 ;;
    --hold-library) hold_library=$2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
for v in setup zip version product work; do
  [ -n "${!v}" ] || { echo "missing --$v" >&2; exit 2; }
done
[ -f "$setup" ] || { echo "no installer at $setup (build the target package)" >&2; exit 1; }
[ -f "$zip" ] || { echo "no zip at $zip (build the target package)" >&2; exit 1; }
setup=$(realpath "$setup") zip=$(realpath "$zip") work=$(realpath -m "$work")

# Start over in a fresh bed, then run the checks inside it.
if [ "${VARNEX_INSTALL_TEST_BED:-}" != "$work" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  VARNEX_INSTALL_TEST_BED=$work exec "$root/scripts/testbed.sh" --root "$work" run "$0" "${args[@]}"
fi

failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}
die() {
  echo "FAIL $*"
  exit 1
}

# The bed stops Xvfb and this prefix's wineserver; these are ours to end.
started_pids=()
cleanup() {
  local pid
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

winvar() { # the value of a Windows environment variable, as a Windows path
  wine cmd /c echo "%$1%" | tr -d '\r'
}
unixpath() { winepath -u "$1" 2>/dev/null || true; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnex'
settings_key='SOFTWARE\JOLA\Orvenda'
reg_value() { # reg_value KEY NAME: the data of one registry value, or nothing
  wine reg query "$1" /v "$2" /reg:64 2>/dev/null | tr -d '\r' |
    awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
key_exists() { wine reg query "$1" /reg:64 >/dev/null 2>&1; }
runonce_key='HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce'
leftover_entries() { # NAME<TAB>COMMAND of each RunOnce entry that removes a leftover of Varnex
  { wine reg query "$runonce_key" /reg:64 2>/dev/null || true; } | tr -d '\r' |
    sed -n 's/^    \(Varnex leftover .*\)    REG_SZ    \(.*\)$/\1\t\2/p'
}
sign_in() { # what a sign-in does with those entries (Wine runs none): remove, then run
  local name command
  while IFS=$'\t' read -r name command; do
    wine reg delete "$runonce_key" /v "$name" /f /reg:64 >/dev/null 2>&1
    printf '@%s\r\n' "$command" >"$work/sign-in.bat"
    wine cmd /c "$(winepath -w "$work/sign-in.bat")" >/dev/null 2>&1 || true
  done < <(leftover_entries)
}
alive() { kill -0 "$1" 2>/dev/null; }
# The names in a folder, sorted, each followed by a space; nothing when it is missing.
listing() { (cd "$1" 2>/dev/null && ls | sort | tr '\n' ' ') || true; }

inst_win="$(winvar LOCALAPPDATA)\\Programs\\Varnex"
inst=$(unixpath "$inst_win")
programs=$(unixpath "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
menu_lnk="$programs/$product.lnk"
startup_lnk="$(unixpath "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Startup")/$product.lnk"
[ -n "$inst" ] && [ -n "$programs" ] || die "could not resolve the user's folders"

# --- The portable zip: one folder with the six files. -------------------------
folder="Varnex-$version"
program_files="Varnel.exe Varnex.dll Varnex32.dll VarnexHelper32.exe README.txt LICENSE.txt"
sorted_words() { printf '%s\n' "$@" | sort | tr '\n' ' '; }
listing=$(cmake -E tar tf "$zip" | sed 's#/$##' | sort | tr '\n' ' ')
check "zip holds $folder with $program_files" \
  test "$listing" = "$(sorted_words "$folder" $(printf "$folder/%s " $program_files))"
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")

# --- First install: silent, without the sign-in shortcut. ---------------------
rc=0
wine "$setup" /S /NOSTARTUP || rc=$?
check "silent install exits with 0" test "$rc" -eq 0

ours=$(sorted_words $program_files Uninstall.exe Varnex-files.ini)
installed=$(listing "$inst")
check "install folder $inst_win holds exactly the seven files and Setup's file list" \
  test "$installed" = "$ours"
check "the file list names the seven files" \
  test "$(tr -d '\r' <"$inst/Varnex-files.ini" | grep '=1$' | sort | tr '\n' ' ')" = \
  "$(sorted_words $(printf '%s=1 ' $program_files Uninstall.exe))"
for f in $program_files; do
  check "installed $f is the packaged one" cmp -s "$inst/$f" "$work/zip/$folder/$f"
done

check "Start-menu shortcut exists" test -f "$menu_lnk"
check "Start-menu shortcut starts the installed Varnel.exe" \
  grep -qxF "$inst_win\\Varnel.exe" <(strings -a "$menu_lnk" 2>/dev/null)
check "/NOSTARTUP leaves out the Startup shortcut" test ! -e "$startup_lnk"

# The version resources carry the project version.
IFS=. read -r major minor patch <<<"$version"
for f in Varnel.exe Varnex.dll Varnex32.dll VarnexHelper32.exe; do
  rc=$(x86_64-w64-mingw32-windres -i "$inst/$f" -O rc 2>/dev/null || true)
  check "$f: FILEVERSION $major, $minor, $patch, 0" \
    grep -qE "^ *FILEVERSION $major, $minor, $patch, 0\$" <<<"$rc"
  check "$f: ProductVersion \"$version\", OriginalFilename \"$f\"" \
    bash -c 'grep -qF "VALUE \"ProductVersion\", \"$1\"" <<<"$3" &&
             grep -qF "VALUE \"OriginalFilename\", \"$2\"" <<<"$3"' _ "$version" "$f" "$rc"
done
check "Varnel.exe's About box shows \"Version $version\"" \
  grep -qF "\\nVersion $version\"" <(x86_64-w64-mingw32-windres -i "$inst/Varnel.exe" -O rc 2>/dev/null | grep CTEXT)

# The entry in Apps & Features.
check "uninstall entry: DisplayName" test "$(reg_value "$uninstall_key" DisplayName)" = "$product"
check "uninstall entry: DisplayVersion" test "$(reg_value "$uninstall_key" DisplayVersion)" = "$version"
check "uninstall entry: Publisher" test -n "$(reg_value "$uninstall_key" Publisher)"
check "uninstall entry: InstallLocation" \
  test "$(reg_value "$uninstall_key" InstallLocation)" = "$inst_win"
check "uninstall entry: UninstallString" \
  test "$(reg_value "$uninstall_key" UninstallString)" = "\"$inst_win\\Uninstall.exe\""
check "uninstall entry: QuietUninstallString" \
  test "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$inst_win\\Uninstall.exe\" /S"
size_kb=$(($(reg_value "$uninstall_key" EstimatedSize)))
files_kb=$(($(cat "$inst"/* | wc -c) / 1024))
check "uninstall entry: EstimatedSize $size_kb KiB matches the files' $files_kb KiB" \
  test "$size_kb" -ge $((files_kb - 5)) -a "$size_kb" -le $((files_kb + 5)) -a "$files_kb" -gt 0

# --- The installed keyboard types Tibetan. ------------------------------------
manager_pid=
start_manager() { # start_manager [VARIABLE=VALUE...]: the installed Varnel.exe
  (cd "$inst" && exec env "$@" wine "$inst/Varnel.exe") &
  manager_pid=$!
  started_pids+=("$manager_pid")
}
manager_window_shown() { # waits for the keyboard window to come up
  local _
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Keyboard' && return 0
    sleep 0.1
  done
  return 1
}
helper_pids() { # the helpers running in this bed's prefix (not other beds')
  local pid
  for pid in $(pgrep -f 'VarnexHelper32\.exe' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}
helpers_running() { # helpers_running yes|no: waits up to 10 s for that state
  local _
  for _ in $(seq 100); do
    if [ -n "$(helper_pids)" ]; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}
windows_pid() { # windows_pid EXE: the Windows process id of the running EXE, in decimal
  local hex
  hex=$(winedbg --command "info process" 2>/dev/null | tr -d '\r=' |
    awk -v exe="'$1'" '$NF == exe { print $1; exit }')
  [ -n "$hex" ] && printf '%d\n' "0x$hex"
}
wait_exit() { # wait_exit PID SECONDS: true when PID ends with exit code 0 in time
  local pid=$1 _
  for _ in $(seq $(($2 * 10))); do
    if ! alive "$pid"; then
      wait "$pid"
      return
    fi
    sleep 0.1
  done
  return 1
}

start_manager
check "installed Varnel.exe shows its keyboard window" manager_window_shown

if [ -n "$typing_test" ]; then
  check "typing into notepad with the installed keyboard gives Tibetan" \
    env VARNEX_INSTALL_DIR="$inst_win" wine "$typing_test"
else
  check "the typing test install_typing_tests.exe was built (needs tests/wine)" false
fi

# --- Sign-out while the keyboard runs: it stores its settings. -----------------
# The prefix is fresh and the keyboard has not closed yet: nothing is stored.
check "no settings stored before the end of the session" \
  test -z "$(reg_value "HKCU\\$settings_key" KbdType)$(reg_value "HKLM\\$settings_key" KbdType)"
# Wine's end of the session: WM_QUERYENDSESSION and WM_ENDSESSION to every window.
wine wineboot --end-session
check "at the end of the session the keyboard ended (exit code 0)" wait_exit "$manager_pid" 15
check "at the end of the session the keyboard stored its settings" \
  test -n "$(reg_value "HKCU\\$settings_key" KbdType)$(reg_value "HKLM\\$settings_key" KbdType)"
start_manager
check "installed Varnel.exe starts again after the session ended" manager_window_shown

# --- Reinstall over the running keyboard: it is closed and updated. -----------
# A helper that outlived its manager (here: one that takes a notepad for its
# manager) is ended too, so that its files can be replaced.
wine notepad &
stand_in_pid=$!
started_pids+=("$stand_in_pid")
stand_in=
for _ in $(seq 100); do
  stand_in=$(windows_pid notepad.exe)
  [ -n "$stand_in" ] && break
  sleep 0.1
done
[ -n "$stand_in" ] || die "no Windows process id of notepad"
wine "$inst/VarnexHelper32.exe" "$stand_in" &
started_pids+=("$!")
check "a 32-bit helper runs without its manager" helpers_running yes
rc=0
wine "$setup" /S || rc=$?
check "reinstall over the running keyboard exits with 0" test "$rc" -eq 0
check "the reinstall closed the running keyboard (exit code 0)" wait_exit "$manager_pid" 15
check "the reinstall ended the helper without a manager" helpers_running no
kill "$stand_in_pid" 2>/dev/null || true
wait "$stand_in_pid" 2>/dev/null || true
check "the keyboard saved its settings as it closed" \
  test -n "$(reg_value "HKCU\\$settings_key" KbdType)$(reg_value "HKLM\\$settings_key" KbdType)"
check "a default install adds the Startup shortcut" test -f "$startup_lnk"
check "Startup shortcut starts the installed Varnel.exe" \
  grep -qxF "$inst_win\\Varnel.exe" <(strings -a "$startup_lnk" 2>/dev/null)
# The shortcut's arguments are stored as UTF-16.
check "Startup shortcut starts it in the notification area (/tray)" \
  grep -qxF /tray <(strings -a -el "$startup_lnk" 2>/dev/null)
check "the Start-menu shortcut starts it with the chart shown (no /tray)" \
  eval '! grep -qF /tray <(strings -a -el "$menu_lnk" 2>/dev/null)'
installed=$(listing "$inst")
check "reinstall leaves exactly the seven files and the file list" test "$installed" = "$ours"

# --- Uninstall while the keyboard and its 32-bit helper run. -------------------
# Without its settings key, the keyboard stores its settings anew on closing.
wine reg delete "HKLM\\$settings_key" /f /reg:64 >/dev/null 2>&1 || true
wine reg delete "HKCU\\$settings_key" /f /reg:64 >/dev/null 2>&1 || true
start_manager VARNEX_HELPER32=1
check "reinstalled Varnel.exe shows its keyboard window" manager_window_shown
check "Varnel.exe started its 32-bit helper" helpers_running yes
# Another program's window whose title also begins with "Keyboard" must be
# left alone: notepad titles its window after the file it shows.
mkdir -p "$work/docs"
: >"$work/docs/Keyboard notes.txt"
wine notepad "$(winepath -w "$work/docs/Keyboard notes.txt")" &
notepad_pid=$!
started_pids+=("$notepad_pid")
check "notepad shows \"Keyboard notes.txt\"" \
  bash -c 'for _ in $(seq 100); do xwininfo -root -tree | grep -q "\"Keyboard notes" && exit 0; sleep 0.1; done; exit 1'

rc=0
wine "$inst/Uninstall.exe" /S || rc=$?
check "silent uninstall starts (exit code 0)" test "$rc" -eq 0
check "the uninstaller closed the running keyboard (exit code 0)" wait_exit "$manager_pid" 15
check "the 32-bit helper ended too" helpers_running no
# The uninstaller runs from a copy of itself in TEMP: wait for its last step.
for _ in $(seq 150); do
  key_exists "$uninstall_key" || break
  sleep 0.2
done
check "uninstall entry removed" eval '! key_exists "$uninstall_key"'
check "install folder removed" test ! -e "$inst"
check "Start-menu shortcut removed" test ! -e "$menu_lnk"
check "Startup shortcut removed" test ! -e "$startup_lnk"
check "the keyboard saved its settings as it closed, and they are kept" \
  test -n "$(reg_value "HKCU\\$settings_key" KbdType)$(reg_value "HKLM\\$settings_key" KbdType)"
check "notepad with a \"Keyboard ...\" title still runs" alive "$notepad_pid"

# Notepad may still map the library that the keyboard's hook brought in, so
# the uninstall may have left it for the next sign-in: let that come first.
kill "$notepad_pid" 2>/dev/null || true
wait "$notepad_pid" 2>/dev/null || true
sign_in

# --- Install into a folder that holds the user's files. -----------------------
# Setup makes a Varnex folder inside it and never touches the user's files.
chosen="$work/userfiles"
chosen_win=$(winepath -w "$chosen")
mkdir -p "$chosen" "$work/userfiles-copy"
printf 'my own notes\r\n' >"$chosen/README.txt"
printf 'my own terms\r\n' >"$chosen/LICENSE.txt"
cp "$chosen"/*.txt "$work/userfiles-copy/"
users_files_kept() {
  cmp -s "$chosen/README.txt" "$work/userfiles-copy/README.txt" &&
    cmp -s "$chosen/LICENSE.txt" "$work/userfiles-copy/LICENSE.txt"
}
for round in first second; do
  rc=0
  wine "$setup" /S /NOSTARTUP "/D=$chosen_win" || rc=$?
  check "$round install into a folder with the user's files exits with 0" test "$rc" -eq 0
  check "$round install: the user's README.txt and LICENSE.txt are untouched" users_files_kept
  check "$round install: the chosen folder holds the user's files and Setup's Varnex folder" \
    test "$(listing "$chosen")" = "LICENSE.txt README.txt Varnex "
  installed=$(listing "$chosen/Varnex")
  check "$round install: the Varnex folder holds the seven files and the file list" \
    test "$installed" = "$ours"
  check "$round install: InstallLocation names the Varnex folder" \
    test "$(reg_value "$uninstall_key" InstallLocation)" = "$chosen_win\\Varnex"
done
# Setup's folder there already holds a file of the user's under one of its names.
taken="$work/taken"
mkdir -p "$taken/Varnex"
printf 'mine\r\n' >"$taken/notes.txt"
printf 'my own program\r\n' >"$taken/Varnex/Varnel.exe"
rc=0
wine "$setup" /S /NOSTARTUP "/D=$(winepath -w "$taken")" || rc=$?
check "install where a file of the user's has Setup's name fails (exit code $rc)" test "$rc" -ne 0
check "... and leaves that file as it was" grep -q '^my own program' "$taken/Varnex/Varnel.exe"
check "... and writes nothing beside it" test "$(listing "$taken/Varnex")" = "Varnel.exe "

rc=0
wine "$chosen/Varnex/Uninstall.exe" /S || rc=$?
check "uninstall from the Varnex folder starts (exit code 0)" test "$rc" -eq 0
for _ in $(seq 150); do
  key_exists "$uninstall_key" || break
  sleep 0.2
done
check "the uninstall removed Setup's Varnex folder" test ! -e "$chosen/Varnex"
check "the uninstall left the user's files as they were" users_files_kept

# --- Uninstall while another program holds Varnex.dll. ------------------------
# Mapped, it can be moved but not deleted: it goes to TEMP and the install
# folder goes. Opened without sharing delete access, it can't even be moved:
# it stays in the install folder. Either way the next sign-in removes it, and
# the uninstaller says so with exit code 3010 (seen when run with _?=, which
# makes it wait).
if [ -z "$hold_library" ]; then
  check "the helper varnex-hold-library.exe was built (needs tests/wine)" false
fi
for mode in map open; do
  [ -n "$hold_library" ] || break
  rc=0
  wine "$setup" /S /NOSTARTUP || rc=$?
  check "[$mode] install exits with 0" test "$rc" -eq 0
  wine "$hold_library" "$mode" "$inst_win\\Varnex.dll" >"$work/hold.out" 2>&1 &
  holder_pid=$!
  started_pids+=("$holder_pid")
  for _ in $(seq 100); do grep -q held "$work/hold.out" && break; sleep 0.1; done
  check "[$mode] another program holds the installed Varnex.dll" grep -q held "$work/hold.out"

  cp "$inst/Uninstall.exe" "$work/Uninstall-copy.exe" || true
  rc=0
  wine "$work/Uninstall-copy.exe" /S "_?=$inst_win" || rc=$?
  # 3010, of which the Unix exit status keeps the low byte.
  check "[$mode] the uninstaller's exit code says a file waits for the next sign-in (3010)" \
    test "$rc" -eq $((3010 % 256))
  check "[$mode] uninstall entry removed" eval '! key_exists "$uninstall_key"'
  entries=$(leftover_entries)
  check "[$mode] one RunOnce entry removes the leftover" test "$(grep -c . <<<"$entries")" -eq 1
  leftover_win=$(cut -f1 <<<"$entries" | sed 's/^Varnex leftover //')
  leftover=$(unixpath "$leftover_win")
  check "[$mode] the leftover $leftover_win is the installed library" \
    cmp -s "$leftover" "$work/zip/$folder/Varnex.dll"
  if [ "$mode" = map ]; then
    check "[$mode] the install folder is gone already" test ! -e "$inst"
  else
    check "[$mode] only the library and the file list stay in the install folder" \
      test "$(listing "$inst")" = "Varnex-files.ini Varnex.dll "
  fi

  kill "$holder_pid" 2>/dev/null || true
  wait "$holder_pid" 2>/dev/null || true
  sign_in
  check "[$mode] the next sign-in removes the leftover" test ! -e "$leftover"
  check "[$mode] ... and the install folder" test ! -e "$inst"
  check "[$mode] ... and its RunOnce entry" test -z "$(leftover_entries)"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "All install checks passed."

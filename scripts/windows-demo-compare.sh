#!/usr/bin/env bash
# The Windows program against the Linux one on the bundled demo: each revises its own copy of
# the demo font on a demo drive (KELVARO_DRIVES, unattended front end, no restart, no font
# cache touched), kelvaro.exe under Wine in the Windows build's own Wine prefix. Both must end
# with the same exit status and leave byte for byte the same font.
# Usage: scripts/windows-demo-compare.sh [linux-build] [windows-build]
#        (defaults: build build-windows; both must have been built)
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}
windows_build=${2:-build-windows}
for f in "$linux_build/app/kelvaro" "$windows_build/app/kelvaro.exe"; do
  [ -f "$f" ] || { echo "missing $f: build it first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
export KELVARO_FRONTEND=unattended KELVARO_NO_RESTART=1
export WINEPREFIX=${WINEPREFIX:-$PWD/$windows_build/wineprefix} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# One tree per program: the program beside its host folder, a drive with the installed font
# (in the folder where Windows keeps fonts) and a download-folder file.
setup() {  # setup <folder> <program>
  local root=$1
  mkdir -p "$root/app/host" "$root/drive/Windows/Fonts" \
           "$root/drive/ProgramData/Quentlar/Fonts/Download/add" "$root/tmp"
  cp "$2" "$root/app/"
  cp demo/host/QnVeltoriStdDB.pa "$root/app/host/"
  cp demo/QnVeltoriStdDB.otf "$root/drive/Windows/Fonts/"
  printf 'demo\n' > "$root/drive/ProgramData/Quentlar/Fonts/Download/add/40311"
}
# The Windows name of a Linux path under Wine (drive Z: is the root folder).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

setup "$work/linux" "$linux_build/app/kelvaro"
setup "$work/windows" "$windows_build/app/kelvaro.exe"

touch "$work/start"
linux_status=0
KELVARO_DRIVES="$work/linux/drive" TMPDIR="$work/linux/tmp" \
  "$work/linux/app/kelvaro" > "$work/linux.log" 2>&1 || linux_status=$?
windows_status=0
KELVARO_DRIVES="$(winpath "$work/windows/drive")" TMP="$(winpath "$work/windows/tmp")" \
  wine "$work/windows/app/kelvaro.exe" > "$work/windows.log" 2>&1 || windows_status=$?

linux_font="$work/linux/drive/Windows/Fonts/QnVeltoriStdDB.otf"
windows_font="$work/windows/drive/Windows/Fonts/QnVeltoriStdDB.otf"
echo "linux:   exit $linux_status, $(sha256sum < "$linux_font" | cut -c1-16)"
echo "windows: exit $windows_status, $(sha256sum < "$windows_font" | cut -c1-16)"
fail=0
if [ "$linux_status" -ne "$windows_status" ]; then
  echo "FAIL: the exit statuses differ" >&2
  fail=1
fi
if cmp -s demo/QnVeltoriStdDB.otf "$windows_font"; then
  echo "FAIL: the Windows program left the font unrevised" >&2
  fail=1
fi
if ! cmp "$linux_font" "$windows_font"; then
  echo "FAIL: the revised fonts differ" >&2
  fail=1
fi
for side in linux windows; do
  if [ -e "$work/$side/drive/ProgramData/Quentlar/Fonts/Download/add/40311" ]; then
    echo "FAIL: $side left the download-folder file" >&2
    fail=1
  fi
  # The run log stays (one per run); nothing else may. Wine takes the temporary folder from its
  # prefix's registry, not from TMP, so the Windows program's log is looked for there too.
  logs=$(find "$work/$side/tmp" -maxdepth 1 -name 'kelvaro-*.log' | wc -l)
  if [ "$side" = windows ]; then
    logs=$((logs + $(find "$WINEPREFIX/drive_c/users" -name 'kelvaro-*.log' -newer "$work/start" | wc -l)))
  fi
  if [ "$logs" -ne 1 ]; then
    echo "FAIL: $side wrote $logs run logs, not one" >&2
    fail=1
  fi
  left=$(find "$work/$side/tmp" -mindepth 1 ! -name 'kelvaro-*.log' -printf '%P ')
  if [ -n "$left" ]; then
    echo "FAIL: $side left temporary files: $left" >&2
    fail=1
  fi
done
if [ "$fail" -ne 0 ]; then
  echo "--- linux output"; cat "$work/linux.log"
  echo "--- windows output"; cat "$work/windows.log"
  exit 1
fi
echo "the Windows and the Linux program revised the demo font identically"

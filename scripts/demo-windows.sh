#!/usr/bin/env bash
# The main job on the bundled demo with the Windows build under Wine: makes the shipping zip
# (scripts/bundle-windows.sh) from the demo patch, unpacks it into a temporary folder, makes a
# demo drive there with the installed demo font (in Windows\Fonts) and a download-folder file,
# runs kelvaro.exe from the unpacked bundle on it, and checks the revised font with
# kelvaro-patch.exe verify. Wine runs in the Windows build's own prefix; nothing restarts and
# no real font or font cache is touched.
# The console front end is used on a terminal, the unattended one otherwise; KELVARO_FRONTEND=gui
# shows the Win32 dialogs on the X display instead.
# Usage: scripts/demo-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build-windows.sh x86_64 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-windemo.XXXXXX")
trap 'rm -rf "$work"' EXIT
bash scripts/bundle-windows.sh --out "$work" demo/host/QnVeltoriStdDB.pa >/dev/null
(cd "$work" && unzip -q ./*.zip)
app=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'kelvaro-*-windows-*')

font="$work/drive/Windows/Fonts/QnVeltoriStdDB.otf"
download="$work/drive/ProgramData/Quentlar/Fonts/Download/add/40311"
mkdir -p "$(dirname "$font")" "$(dirname "$download")"
cp demo/QnVeltoriStdDB.otf "$font"
printf 'demo\n' > "$download"

if [ -z "${KELVARO_FRONTEND:-}" ]; then
  if [ -t 0 ] && [ -t 1 ]; then
    export KELVARO_FRONTEND=console
  else
    export KELVARO_FRONTEND=unattended
  fi
fi
# Wine shows the Linux root as drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export KELVARO_DRIVES
KELVARO_DRIVES=$(winpath "$work/drive")
export KELVARO_NO_RESTART=1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=$PWD/build-windows/wineprefix
wineboot -i >/dev/null 2>&1 || true

echo "== kelvaro.exe ($KELVARO_FRONTEND) in $(winpath "$app"), demo drive $KELVARO_DRIVES"
status=0
wine "$app/kelvaro.exe" || status=$?
echo "== kelvaro.exe ended with exit status $status"
if [ -e "$download" ]; then
  echo "== the download-folder file is still there: $download"
else
  echo "== the download-folder file was deleted"
fi
echo "== kelvaro-patch.exe verify $(winpath "$font")"
verify_status=0
wine build-windows/tools/kelvaro-patch/kelvaro-patch.exe verify "$(winpath "$font")" ||
  verify_status=$?
wineserver -k 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
exit "$verify_status"

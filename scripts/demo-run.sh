#!/usr/bin/env bash
# Builds kelvaro and runs it once on the bundled demo, inside a temporary folder:
#   <tmp>/app/kelvaro and <tmp>/app/host/QnVeltoriStdDB.pa   (the program as shipped)
#   <tmp>/drive/usr/share/fonts/QnVeltoriStdDB.otf          (the installed demo font)
#   <tmp>/drive/ProgramData/Quentlar/Fonts/Download/add/40311 (a download-folder file)
# The demo drive stands in for the machine's drives (KELVARO_DRIVES), nothing restarts and no
# font cache is touched (KELVARO_NO_RESTART=1). The console front end is used on a terminal,
# the unattended one otherwise (KELVARO_FRONTEND, when set, decides). Afterwards the revised
# font is checked with `kelvaro-patch verify`.
# Usage: scripts/demo-run.sh [build-folder]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
builddir=${1:-build}

targets=(kelvaro kelvaro-patch)
if [ ! -f demo/QnVeltoriStdDB.otf ] || [ ! -f demo/host/QnVeltoriStdDB.pa ]; then
  targets+=(make_demo_files)
fi
cmake -S . -B "$builddir" >/dev/null
cmake --build "$builddir" -j "$(nproc)" --target "${targets[@]}" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -f demo/QnVeltoriStdDB.otf ] && [ -f demo/host/QnVeltoriStdDB.pa ]; then
  source_folder=demo
else
  "$builddir/tests/support/make_demo_files" "$work/demo"
  source_folder="$work/demo"
fi

font="$work/drive/usr/share/fonts/QnVeltoriStdDB.otf"
download="$work/drive/ProgramData/Quentlar/Fonts/Download/add/40311"
mkdir -p "$work/app/host" "$(dirname "$font")" "$(dirname "$download")" "$work/tmp"
cp "$builddir/app/kelvaro" "$work/app/kelvaro"
cp "$source_folder/host/QnVeltoriStdDB.pa" "$work/app/host/"
cp "$source_folder/QnVeltoriStdDB.otf" "$font"
printf 'demo\n' > "$download"

if [ -z "${KELVARO_FRONTEND:-}" ]; then
  if [ -t 0 ] && [ -t 1 ]; then
    export KELVARO_FRONTEND=console
  else
    export KELVARO_FRONTEND=unattended
  fi
fi
export KELVARO_DRIVES="$work/drive"
export KELVARO_NO_RESTART=1
export TMPDIR="$work/tmp"

echo "== kelvaro ($KELVARO_FRONTEND) in $work/app, demo drive $KELVARO_DRIVES"
status=0
"$work/app/kelvaro" || status=$?
echo "== kelvaro ended with exit status $status"
if [ -e "$download" ]; then
  echo "== the download-folder file is still there: $download"
else
  echo "== the download-folder file was deleted"
fi
echo "== kelvaro-patch verify $font"
verify_status=0
"$builddir/tools/kelvaro-patch/kelvaro-patch" verify "$font" || verify_status=$?
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
exit "$verify_status"

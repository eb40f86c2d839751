#!/usr/bin/env bash
# Runs a test program of the Windows build under Wine on a virtual display, in the GUI tests' own
# Wine prefix (made by wine-prefix.sh on first use).
# Usage: run-under-wine.sh PREFIX_DIR PROGRAM [ARGUMENTS...]
# Exit status 77 (skipped) when Wine or xvfb-run is not installed.
set -euo pipefail
prefix=${1:?usage: run-under-wine.sh PREFIX_DIR PROGRAM [ARGUMENTS...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
for tool in wine xvfb-run; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed" >&2
    exit 77
  fi
done
bash "$here/wine-prefix.sh" "$prefix"
prefix=$(cd "$prefix" && pwd)
export WINEPREFIX="$prefix" FONTCONFIG_FILE="$prefix/fonts.conf" WINEDEBUG=-all \
       WINEDLLOVERRIDES="mscoree,mshtml=" KELVARO_NO_RESTART=1
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" wine "$@" || status=$?
# The prefix's server goes with the test, so that nothing of it outlives the run.
wineserver -k >/dev/null 2>&1 || true
exit "$status"

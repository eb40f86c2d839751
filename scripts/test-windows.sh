#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 and runs their tests under Wine, then has the
# Windows kelvaro.exe revise the demo font beside the Linux build's and compares the two.
# Every Wine process runs in the build folder's own prefix (never the user's, never touching a
# font of it); one wineserver stays up for the whole run and is ended afterwards.
# Usage: scripts/test-windows.sh [x86_64|i686|all]   (default: all where wine32 is installed,
#        else x86_64; the comparison needs the Linux build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
export KELVARO_NO_RESTART=1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

arches=${1:-}
if [ -z "$arches" ]; then
  if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
    arches="x86_64 i686"
  else
    echo "wine32 is not installed: the i686 build is built but not tested"
    arches=x86_64
    bash scripts/build-windows.sh i686
  fi
elif [ "$arches" = all ]; then
  arches="x86_64 i686"
fi

for arch in $arches; do
  builddir=build-windows
  [ "$arch" = i686 ] && builddir=build-windows-i686
  bash scripts/build-windows.sh "$arch"
  export WINEPREFIX="$PWD/$builddir/wineprefix"
  # The prefix is made once, then one server serves every test program of the run.
  wineboot -i >/dev/null 2>&1 || true
  wineserver -p 2>/dev/null || true   # a server left by wineboot stays up as it is
  status=0
  ctest --test-dir "$builddir" --output-on-failure -j "$(nproc)" || status=$?
  if [ "$status" -eq 0 ] && [ -x build/app/kelvaro ]; then
    bash scripts/windows-demo-compare.sh build "$builddir" || status=$?
  fi
  wineserver -k || true
  [ "$status" -eq 0 ] || exit "$status"
done

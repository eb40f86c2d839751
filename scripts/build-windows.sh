#!/usr/bin/env bash
# Builds the Windows programs (kelvaro.exe, kelvaro-patch.exe and the Windows test programs)
# with MinGW-w64: x86_64 into build-windows/, i686 into build-windows-i686/.
# Usage: scripts/build-windows.sh [x86_64|i686|all] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-x86_64}
shift || true
case "$arch" in
  x86_64) builddir=build-windows ;;
  i686) builddir=build-windows-i686 ;;
  all)
    bash "$0" x86_64 "$@"
    exec bash "$0" i686 "$@" ;;
  *) echo "usage: $0 [x86_64|i686|all] [cmake arguments...]" >&2; exit 2 ;;
esac
launcher=()
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$builddir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$arch.cmake" \
      -DKELVARO_BUILD_BENCH=OFF "${launcher[@]}" "$@" >/dev/null
cmake --build "$builddir" -j "$(nproc)"
echo "built: $builddir/app/kelvaro.exe $builddir/tools/kelvaro-patch/kelvaro-patch.exe"

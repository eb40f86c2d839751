#!/usr/bin/env bash
# Builds everything and runs every test.
# Usage: scripts/test.sh             (build/ , warnings as errors)
#        scripts/test.sh --sanitize  (build-sanitize/, AddressSanitizer + UndefinedBehaviorSanitizer)
#        scripts/test.sh --release   (build-release/, the Release configuration a packager builds:
#                                     -O3, warnings as errors)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# No test may restart the machine or touch the real font caches.
export KELVARO_NO_RESTART=1

builddir=build
extra=()
if [ "${1:-}" = --sanitize ]; then
  builddir=build-sanitize
  extra=(-DKELVARO_SANITIZE=ON -DKELVARO_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan-third-party.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [ "${1:-}" = --release ]; then
  builddir=build-release
  extra=(-DCMAKE_BUILD_TYPE=Release)
fi
cmake -S . -B "$builddir" "${extra[@]}" >/dev/null
cmake --build "$builddir" -j "$(nproc)"
ctest --test-dir "$builddir" --output-on-failure -j "$(nproc)"

# The default configuration also builds the Windows programs with MinGW-w64 and runs their
# tests under Wine, then compares the Windows program's revision of the demo font with this
# build's.
if [ "$builddir" = build ]; then
  bash scripts/test-windows.sh
fi

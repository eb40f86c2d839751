#!/usr/bin/env bash
# Windows build benchmark, for information (no goal): kelvaro-patch.exe apply under Wine against
# the Linux kelvaro-patch apply on the same pairs (the demo pair and the 16 MB pair of the apply
# benchmark), each as the best of several runs, with one Wine server kept up for the whole run;
# Wine's own start-up (kelvaro-patch.exe --version) is measured too and taken off in a second
# ratio. Then the sizes of the Windows programs, as built and stripped.
# Usage: bench/windows/run.sh [linux-build] [windows-build]   (defaults: build build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
linux_build=${1:-build}
windows_build=${2:-build-windows}
bash scripts/install-deps.sh bench
cmake -S . -B "$linux_build" >/dev/null
cmake --build "$linux_build" -j 2 --target kelvaro-patch make_apply_bench_files >/dev/null
bash scripts/build-windows.sh x86_64 >/dev/null

linux_tool="$linux_build/tools/kelvaro-patch/kelvaro-patch"
windows_tool="$windows_build/tools/kelvaro-patch/kelvaro-patch.exe"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-bench-windows.XXXXXX")
export WINEPREFIX=$PWD/$windows_build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
wineserver -p 2>/dev/null || true   # already up: it stays up anyway
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/big"
"$linux_build/bench/apply/make_apply_bench_files" "$work/big"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

runs=7
# shellcheck source=bench/timing.sh
source bench/timing.sh

wine_start_ms=$(best_ms wine "$windows_tool" --version)
printf "%-22s %12s %12s %8s %22s\n" "pair" "Linux ms" "Wine ms" "ratio" "ratio less Wine start"
measure() {  # measure <name> <old> <patch> <new>
  local name=$1 old=$2 patch=$3 new=$4
  "$linux_tool" apply "$old" "$patch" -o "$work/out-linux.otf" >/dev/null
  wine "$windows_tool" apply "$(winpath "$old")" "$(winpath "$patch")" \
       -o "$(winpath "$work/out-windows.otf")" >/dev/null
  cmp "$work/out-linux.otf" "$new"
  cmp "$work/out-windows.otf" "$new"
  local l w
  l=$(best_ms "$linux_tool" apply "$old" "$patch" -o "$work/out-linux.otf")
  w=$(best_ms wine "$windows_tool" apply "$(winpath "$old")" "$(winpath "$patch")" \
              -o "$(winpath "$work/out-windows.otf")")
  awk -v n="$name" -v l="$l" -v w="$w" -v s="$wine_start_ms" 'BEGIN {
    less = w - s; if (less < 0) less = 0
    printf "%-22s %12.1f %12.1f %8.2f %22.2f\n", n, l, w, w / l, less / l }'
}
# The demo pair: the installed demo font and its revision, made by the Linux tool.
"$linux_tool" apply demo/QnVeltoriStdDB.otf demo/host/QnVeltoriStdDB.pa -o "$work/demo-new.otf" >/dev/null
measure "demo ($(stat -c %s demo/QnVeltoriStdDB.otf) bytes)" demo/QnVeltoriStdDB.otf \
        demo/host/QnVeltoriStdDB.pa "$work/demo-new.otf"
measure "16 MB CFF font" "$work/big/old.otf" "$work/big/patch.pa" "$work/big/new.otf"
echo "Wine start-up (kelvaro-patch.exe --version): $wine_start_ms ms"

echo
printf "%-56s %12s %12s\n" "program" "as built" "stripped"
for exe in "$windows_build/app/kelvaro.exe" "$windows_tool" \
           build-windows-i686/app/kelvaro.exe build-windows-i686/tools/kelvaro-patch/kelvaro-patch.exe; do
  [ -f "$exe" ] || continue
  case "$exe" in build-windows-i686/*) strip=i686-w64-mingw32-strip ;; *) strip=x86_64-w64-mingw32-strip ;; esac
  "$strip" -o "$work/stripped.exe" "$exe"
  printf "%-56s %12s %12s\n" "$exe" "$(stat -c %s "$exe")" "$(stat -c %s "$work/stripped.exe")"
done

#!/usr/bin/env bash
# Apply benchmark. Makes a 16 MB CFF font, its next release with the CFF table changed in many
# places and the patch between them, then measures, each as the best of several runs:
#   kelvaro-patch apply                 vs  xdelta3 -d on a VCDIFF of the same pair  (goal <= 1.0)
#   kelvaro-patch apply                 vs  the I/O floor: cat the font, cp the result (goal <= 1.5)
#   peak memory of kelvaro-patch apply  vs  the font's size                        (goal <= 3.0)
#   UpdateFont end to end               vs  the file work it must do              (goal <= 1.5)
# Usage: bench/apply/run.sh [build-folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
builddir=${1:-build}
bash scripts/install-deps.sh bench
cmake -S . -B "$builddir" >/dev/null
cmake --build "$builddir" -j 2 --target kelvaro-patch make_apply_bench_files update_bench >/dev/null

tool="$builddir/tools/kelvaro-patch/kelvaro-patch"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-bench-apply.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$builddir/bench/apply/make_apply_bench_files" "$work"
xdelta3 -e -9 -S none -f -s "$work/old.otf" "$work/new.otf" "$work/delta.vcdiff"
echo "VCDIFF delta: $(stat -c %s "$work/delta.vcdiff") bytes"

runs=7
# shellcheck source=bench/timing.sh
source bench/timing.sh
apply() { "$tool" apply "$work/old.otf" "$work/patch.pa" -o "$work/out.otf"; }
xdelta_decode() { xdelta3 -d -f -s "$work/old.otf" "$work/delta.vcdiff" "$work/out-xdelta.otf"; }
io_floor() { cat "$work/old.otf" >/dev/null; cp "$work/new.otf" "$work/out-cp.otf"; }

apply >/dev/null
cmp "$work/out.otf" "$work/new.otf" || { echo "apply did not make the revised font" >&2; exit 1; }
xdelta_decode
cmp "$work/out-xdelta.otf" "$work/new.otf"

apply_ms=$(best_ms apply)
xdelta_ms=$(best_ms xdelta_decode)
floor_ms=$(best_ms io_floor)
font_bytes=$(stat -c %s "$work/old.otf")
peak_kb=$( { /usr/bin/time -f %M "$tool" apply "$work/old.otf" "$work/patch.pa" -o "$work/out.otf" >/dev/null; } 2>&1 | tail -1)
update=$("$builddir/bench/apply/update_bench" "$work")
update_ms=$(echo "$update" | awk '/^update_ms/ { print $2 }')
update_floor_ms=$(echo "$update" | awk '/^floor_ms/ { print $2 }')

awk -v a="$apply_ms" -v x="$xdelta_ms" -v f="$floor_ms" -v kb="$peak_kb" -v fb="$font_bytes" \
    -v u="$update_ms" -v uf="$update_floor_ms" 'BEGIN {
  printf "font: %.1f MB\n", fb / 1048576
  printf "kelvaro-patch apply: %.1f ms; xdelta3 -d: %.1f ms; cat + cp: %.1f ms\n", a, x, f
  printf "UpdateFont: %.1f ms; its file work: %.1f ms; apply peak memory: %.1f MB\n", u, uf, kb / 1024
  printf "%-44s %7s %7s\n", "ratio", "value", "goal"
  printf "%-44s %7.2f %7s\n", "apply / xdelta3 -d", a / x, "<= 1.0"
  printf "%-44s %7.2f %7s\n", "apply / I/O floor (cat + cp)", a / f, "<= 1.5"
  printf "%-44s %7.2f %7s\n", "apply peak memory / font size", kb * 1024 / fb, "<= 3.0"
  printf "%-44s %7.2f %7s\n", "UpdateFont / its file work", u / uf, "<= 1.5"
}'

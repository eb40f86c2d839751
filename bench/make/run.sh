#!/usr/bin/env bash
# Patch-maker benchmark: `kelvaro-patch make` against `xdelta3 -e -9 -S none` and `bsdiff` on
# the same generated pairs of fonts with a CFF table of about 16 MB (a few glyphs redrawn so
# that the rest of the table shifts; many scattered edits; a large rewrite).
# Figures per pair: patch size raw and after gzip -9, time to make (median of REPEATS runs for
# kelvaro-patch and xdelta3, one run for bsdiff, which is slow), peak memory (/usr/bin/time %M).
# Goals: raw size <= 3x xdelta3's; gzip -9 of our patch <= 2x bsdiff's output; time <= bsdiff's
# and <= 3x xdelta3's; peak memory <= 10x the font size.
# Needs: bash scripts/install-deps.sh bench   (xdelta3, bsdiff, GNU time, gzip)
# Usage: bench/make/run.sh [BUILD_DIR] [REPEATS] [CFF_MEGABYTES]   (default build/, 3, 16)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
repeats=${2:-3}
megabytes=${3:-16}
for tool in xdelta3 bsdiff gzip /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run bash scripts/install-deps.sh bench" >&2; exit 1; }
done
cmake --build "$build" -j2 --target kelvaro-patch make_bench_fonts >/dev/null
maker="$build/tools/kelvaro-patch/kelvaro-patch"
fonts="$build/bench/make/make_bench_fonts"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-bench-make.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$fonts" "$work" "$megabytes"

# run NAME CMD...: runs CMD under GNU time, appends "seconds kilobytes" to $work/NAME.times.
run() {
  local name=$1; shift
  /usr/bin/time -f '%e %M' -o "$work/$name.one" "$@" >/dev/null
  cat "$work/$name.one" >>"$work/$name.times"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
size() { stat -c %s "$1"; }

printf '\n%-10s %-9s %12s %12s %9s %10s\n' pair tool raw gzip-9 seconds peak-MB
summary=()
status=0
for pair in redraw scattered rewrite; do
  old="$work/old.otf"
  new="$work/new-$pair.otf"
  for _ in $(seq "$repeats"); do
    run "ours-$pair" "$maker" make "$old" "$new" -o "$work/$pair.pa"
    run "xd-$pair" xdelta3 -e -9 -S none -f -s "$old" "$new" "$work/$pair.xd"
  done
  run "bs-$pair" bsdiff "$old" "$new" "$work/$pair.bs"
  # Checks that the other tools' outputs are real: xdelta3 and bspatch must give NEW back.
  xdelta3 -d -f -s "$old" "$work/$pair.xd" "$work/$pair.xd.out"
  cmp -s "$work/$pair.xd.out" "$new" || { echo "xdelta3 round trip failed on $pair" >&2; exit 1; }
  if command -v bspatch >/dev/null; then
    bspatch "$old" "$work/$pair.bs.out" "$work/$pair.bs"
    cmp -s "$work/$pair.bs.out" "$new" || { echo "bspatch round trip failed on $pair" >&2; exit 1; }
  fi

  declare -A raw gz sec mem
  for tool in ours xd bs; do
    case $tool in ours) file="$work/$pair.pa";; xd) file="$work/$pair.xd";; bs) file="$work/$pair.bs";; esac
    raw[$tool]=$(size "$file")
    gz[$tool]=$(gzip -9 -c "$file" | wc -c)
    sec[$tool]=$(awk '{ print $1 }' "$work/$tool-$pair.times" | median)
    mem[$tool]=$(awk '{ print $2 }' "$work/$tool-$pair.times" | sort -n | tail -1)
    label=$tool; [ "$tool" = ours ] && label=kelvaro; [ "$tool" = xd ] && label=xdelta3; [ "$tool" = bs ] && label=bsdiff
    printf '%-10s %-9s %12d %12d %9.2f %10.1f\n' "$pair" "$label" "${raw[$tool]}" "${gz[$tool]}" \
      "${sec[$tool]}" "$(awk -v k="${mem[$tool]}" 'BEGIN { print k / 1024 }')"
  done
  fontsize=$(size "$new")
  line=$(awk -v r="${raw[ours]}" -v rx="${raw[xd]}" -v g="${gz[ours]}" -v b="${raw[bs]}" \
             -v t="${sec[ours]}" -v tx="${sec[xd]}" -v tb="${sec[bs]}" -v m="${mem[ours]}" -v f="$fontsize" -v p="$pair" '
    function verdict(ok) { return ok ? "ok" : "MISSED" }
    BEGIN {
      sr = r / rx; sg = g / b; tr = (tb > 0 ? t / tb : 0); txr = (tx > 0 ? t / tx : 0); mr = m * 1024 / f
      printf "%-10s raw/xdelta3 %.2f (<=3 %s)  gzip/bsdiff %.2f (<=2 %s)  time/bsdiff %.2f (<=1 %s)  time/xdelta3 %.2f (<=3 %s)  memory/font %.2f (<=10 %s)",
        p, sr, verdict(sr <= 3), sg, verdict(sg <= 2), tr, verdict(tr <= 1), txr, verdict(txr <= 3), mr, verdict(mr <= 10)
    }')
  summary+=("$line")
  unset raw gz sec mem
done
echo
printf '%s\n' "${summary[@]}"
if printf '%s\n' "${summary[@]}" | grep -q MISSED; then
  echo "some goals missed (see MISSED above)"
fi
exit $status

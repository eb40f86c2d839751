#!/usr/bin/env bash
# Search benchmark: SearchFonts against `find ROOT -maxdepth 7` over the same generated tree
# (warm cache, several runs each, medians), and the number of files the search read compared
# with the number of files whose names pass the name tests.
# Usage: bench/search/run.sh [BUILD_DIR] [REPEATS]     (default build/ and 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
repeats=${2:-7}
cmake --build "$build" -j2 --target bench_search >/dev/null
bench="$build/bench/search/bench_search"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-bench-search.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app/host" "$work/app/fonts" "$work/fonts"
"$bench" fixtures "$work/app"
mv "$work/app/fonts/"* "$work/fonts/"
root="$work/tree"
echo "generating the tree under $root ..."
python3 bench/search/generate_tree.py "$root" "$work/fonts" | tee "$work/expected"
expect() { awk -v k="$1" '$1 == k { print $2 }' "$work/expected"; }

now() { date +%s%N; }
# Warm the cache for both.
find "$root" -maxdepth 7 >/dev/null
"$bench" search "$work/app" "$root" 1 >/dev/null

# find and the search take turns, so that both see the same load on the machine.
find_ms=()
proc_ms=()
search_runs=()
: >"$work/runs"
for _ in $(seq "$repeats"); do
  t0=$(now); find "$root" -maxdepth 7 >/dev/null; t1=$(now)
  find_ms+=("$(( (t1 - t0) / 1000 ))")
  t0=$(now); "$bench" search "$work/app" "$root" 1 >"$work/one"; t1=$(now)
  proc_ms+=("$(( (t1 - t0) / 1000 ))")
  grep '^run 1:' "$work/one" | tee -a "$work/runs"
  search_runs+=("$(awk '/^run 1:/ { print $3 }' "$work/one")")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
find_us=$(median "${find_ms[@]}")
proc_us=$(median "${proc_ms[@]}")
search_ms=$(median "${search_runs[@]}")
read_count=$(awk -F'files read ' '/^run 1:/ { split($2, a, ","); print a[1] }' "$work/one")
found=$(awk -F'fonts found ' '/^run 1:/ { split($2, a, ","); print a[1] }' "$work/one")
downloads=$(awk -F'download files ' '/^run 1:/ { print $2 }' "$work/one")

echo
echo "find -maxdepth 7 (median of $repeats):       $(awk -v u="$find_us" 'BEGIN { printf "%.1f ms", u / 1000 }')"
echo "SearchFonts alone (median of $repeats):       $search_ms ms"
echo "bench process, one search (median):  $(awk -v u="$proc_us" 'BEGIN { printf "%.1f ms", u / 1000 }')"
awk -v s="$search_ms" -v f="$find_us" -v p="$proc_us" 'BEGIN {
  printf "ratio SearchFonts / find:          %.2f (goal <= 1.20)\n", s * 1000 / f
  printf "ratio whole process / find:        %.2f\n", p / f }'
echo "fonts found $found (expected $(expect expected_found)), download files $downloads (expected $(expect expected_downloads))"
cand=$(expect candidates)
echo "files read by the search: $read_count; files whose names pass the name tests within the depth: $cand"
echo "files read that fail the name tests: $(( read_count > cand ? read_count - cand : 0 ))"
if [ "$read_count" != "$cand" ] || [ "$found" != "$(expect expected_found)" ] ||
   [ "$downloads" != "$(expect expected_downloads)" ]; then
  echo "MISMATCH" >&2
  exit 1
fi

#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# in build-fuzz/ and runs each for SECONDS on its corpus, one after the other.
# Usage: bash fuzz/run.sh [--runs N] SECONDS [TARGET...]
#   TARGET: font_reader patch_reader rebuild_patch rebuild_font maker (default: all of them)
#   --runs N: each target stops after N executions, or after SECONDS, whichever comes first.
# The corpus grows in build-fuzz/corpus/<target>/ from run to run; seeds are made afresh by
# make_fuzz_seeds. Exits non-zero when a target finds anything; the input that broke it is
# kept in build-fuzz/findings/<target>/ and the log in build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=-1
if [ "${1:-}" = --runs ] && [[ "${2:-}" =~ ^[0-9]+$ ]]; then
  runs=$2
  shift 2
fi
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: bash fuzz/run.sh [--runs N] SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(font_reader patch_reader rebuild_patch rebuild_font maker)
fi

bash scripts/install-deps.sh fuzz

# clang warns about things GCC does not; the project's warnings as errors are GCC's. The fuzz
# targets' own code keeps them as errors under clang too (fuzz/CMakeLists.txt).
builddir=build-fuzz
cmake -S . -B "$builddir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVARO_WERROR=OFF -DKELVARO_BUILD_FUZZ=ON -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF \
  -DKELVARO_BUILD_GUI=OFF >/dev/null
cmake --build "$builddir" -j "$(nproc)" --target make_fuzz_seeds \
  $(printf 'fuzz_%s ' "${targets[@]}")

# No test restarts anything; temporary files stay inside the build folder.
export KELVARO_NO_RESTART=1
mkdir -p "$builddir/tmp"
export TMPDIR=$PWD/$builddir/tmp
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The seeds are made afresh in a folder of this run's own, so that runs of different targets
# can go side by side.
seeds=$(mktemp -d "$builddir/seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
for t in font_reader patch_reader rebuild_patch rebuild_font maker; do
  mkdir -p "$seeds/$t"
done
"$builddir/fuzz/make_fuzz_seeds" "$seeds"

failed=()
for t in "${targets[@]}"; do
  case $t in
    patch_reader|rebuild_patch) dict=fuzz/patch.dict ;;
    *) dict=fuzz/font.dict ;;
  esac
  mkdir -p "$builddir/corpus/$t" "$builddir/findings/$t" "$builddir/logs"
  log=$builddir/logs/$t.log
  echo "== fuzz_$t for ${seconds}s$([ "$runs" -ge 0 ] && echo " or $runs executions") (log: $log)"
  # stdout is closed: the verify command prints a report for every font it is given.
  if "$builddir/fuzz/fuzz_$t" "$builddir/corpus/$t" "$seeds/$t" \
      -dict="$dict" -max_total_time="$seconds" -runs="$runs" -timeout=25 -close_fd_mask=1 \
      -print_final_stats=1 -artifact_prefix="$builddir/findings/$t/" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true
    grep -E '^stat::number_of_executed_units' "$log" || true
  else
    failed+=("$t")
    echo "fuzz_$t FOUND A FAULT:"
    grep -E '==KELVARO-FUZZ==|ERROR: |SUMMARY: |Test unit written' "$log" | head -n 20 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (inputs in $builddir/findings/)" >&2
  exit 1
fi
echo "no findings"

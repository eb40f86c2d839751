#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# in build-fuzz/ and runs each for SECONDS on its corpus, one after the other.
# Usage: bash fuzz/run.sh SECONDS [TARGET...]
#   TARGET: font_reader patch_reader rebuild_patch rebuild_font maker (default: all of them)
# The corpus grows in build-fuzz/corpus/<target>/ from run to run; seeds are made afresh by
# make_fuzz_seeds. Exits non-zero when a target finds anything; the input that broke it is
# kept in build-fuzz/findings/<target>/ and the log in build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: bash fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(font_reader patch_reader rebuild_patch rebuild_font maker)
fi

# Debian's clang with its sanitizer and libFuzzer run-time libraries.
pkgs=(clang libclang-rt-14-dev cmake make)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: run as root to install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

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

rm -rf "$builddir/seeds"
for t in font_reader patch_reader rebuild_patch rebuild_font maker; do
  mkdir -p "$builddir/seeds/$t"
done
"$builddir/fuzz/make_fuzz_seeds" "$builddir/seeds"

failed=()
for t in "${targets[@]}"; do
  case $t in
    patch_reader|rebuild_patch) dict=fuzz/patch.dict ;;
    *) dict=fuzz/font.dict ;;
  esac
  mkdir -p "$builddir/corpus/$t" "$builddir/findings/$t" "$builddir/logs"
  log=$builddir/logs/$t.log
  echo "== fuzz_$t for ${seconds}s (log: $log)"
  # stdout is closed: the verify command prints a report for every font it is given.
  if "$builddir/fuzz/fuzz_$t" "$builddir/corpus/$t" "$builddir/seeds/$t" \
      -dict="$dict" -max_total_time="$seconds" -timeout=25 -close_fd_mask=1 \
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

#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests or the demo lack.
# Usage: scripts/install-deps.sh          the build, the tests and the demo
#        scripts/install-deps.sh bench    the same and the benchmarks' comparison tools
#        scripts/install-deps.sh fuzz     only what the fuzz targets need (fuzz/run.sh)
set -euo pipefail
case "${1:-}" in
  fuzz)
    # Debian's clang with its sanitizer and libFuzzer run-time libraries.
    pkgs=(clang libclang-rt-14-dev cmake make)
    ;;
  ""|bench)
    pkgs=(g++ cmake make libgtest-dev libgmock-dev pkg-config libwxgtk3.2-dev xvfb xauth
          fonts-noto-cjk fontconfig nlohmann-json3-dev help2man)
    # The Windows programs: MinGW-w64 (posix thread model), Wine to test them, GoogleTest's
    # sources to build it with the cross compiler, zip for the bundle.
    pkgs+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 googletest zip)
    # The Windows GUI tests under Wine draw the caption buttons with Wine's own fonts; the
    # whole-program run answers the dialogs with keys from outside.
    pkgs+=(fonts-wine xdotool)
    if [ "${1:-}" = bench ]; then
      pkgs+=(xdelta3 bsdiff time findutils gzip)
    fi
    ;;
  *)
    echo "usage: $0 [bench|fuzz]" >&2
    exit 2
    ;;
esac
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

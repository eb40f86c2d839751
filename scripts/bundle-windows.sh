#!/usr/bin/env bash
# Makes the zip that the maker ships: kelvaro.exe, a host folder with the given patch files and
# a short Japanese/English read-me, as kelvaro-<version>-windows-<arch>.zip.
# Usage: scripts/bundle-windows.sh [--arch x86_64|i686] [--out FOLDER] PATCH.pa...
#        (default arch x86_64, default output folder dist/; the Windows build is made first
#        when it is missing)
set -euo pipefail
cd "$(dirname "$0")/.."
arch=x86_64
out=dist
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --) shift; break ;;
    -*) echo "usage: $0 [--arch x86_64|i686] [--out FOLDER] PATCH.pa..." >&2; exit 2 ;;
    *) break ;;
  esac
done
case "$arch" in
  x86_64) builddir=build-windows ;;
  i686) builddir=build-windows-i686 ;;
  *) echo "unknown arch $arch (x86_64 or i686)" >&2; exit 2 ;;
esac
if [ $# -eq 0 ]; then
  echo "usage: $0 [--arch x86_64|i686] [--out FOLDER] PATCH.pa..." >&2
  exit 2
fi
for patch in "$@"; do
  if [ ! -f "$patch" ] || [ "${patch##*.}" != pa ]; then
    echo "not a patch file (.pa): $patch" >&2
    exit 2
  fi
done

bash scripts/install-deps.sh
exe=$builddir/app/kelvaro.exe
[ -f "$exe" ] || bash scripts/build-windows.sh "$arch"
version=$(sed -n 's/^project(kelvaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=kelvaro-$version-windows-$arch

stage=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-bundle.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/host"
cp "$exe" "$stage/$name/kelvaro.exe"
"$arch-w64-mingw32-strip" "$stage/$name/kelvaro.exe"
for patch in "$@"; do
  cp "$patch" "$stage/$name/host/"
done
# The read-me with Windows line ends, as Notepad shows it.
sed 's/$/\r/' packaging/windows/README.txt > "$stage/$name/README.txt"

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip"
(cd "$stage" && zip -q -r -X "$out/$name.zip" "$name")
echo "$out/$name.zip"
unzip -l "$out/$name.zip"

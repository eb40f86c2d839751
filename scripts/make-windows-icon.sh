#!/usr/bin/env bash
# Renders packaging/kelvaro.svg into the Windows icon packaging/windows/kelvaro.ico (16 to 256
# pixels). The .ico is kept in the repository so that the Windows build needs neither tool;
# run this again after changing the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in rsvg-convert:librsvg2-bin icotool:icoutils; do
  command -v "${tool%%:*}" >/dev/null || { echo "needs ${tool%%:*} (apt-get install ${tool#*:})" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pngs=()
for size in 16 20 24 32 40 48 64 256; do
  rsvg-convert -w "$size" -h "$size" packaging/kelvaro.svg -o "$work/$size.png"
  pngs+=("$work/$size.png")
done
# The largest size stays PNG-compressed inside the icon; the others are plain bitmaps.
icotool -c -o packaging/windows/kelvaro.ico "${pngs[@]:0:7}" -r "${pngs[7]}"
ls -l packaging/windows/kelvaro.ico

#!/usr/bin/env bash
# The bundled demo: an installed release of QnVeltoriStdDB (demo/QnVeltoriStdDB.otf) and its
# patch (demo/host/QnVeltoriStdDB.pa). Installs what it lacks, builds, shows both files, rebuilds
# the revised font into a temporary folder with `kelvaro-patch apply` and checks it with
# `kelvaro-patch verify`. The demo files themselves are left alone.
# Usage: scripts/demo-patch-tool.sh
set -euo pipefail
export KELVARO_NO_RESTART=1
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

echo "== building kelvaro-patch (build/)"
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target kelvaro-patch >/dev/null
tool=build/tools/kelvaro-patch/kelvaro-patch

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/QnVeltoriStdDB.otf"

echo
echo "== kelvaro-patch info demo/QnVeltoriStdDB.otf   (the installed release)"
"$tool" info demo/QnVeltoriStdDB.otf
echo
echo "== kelvaro-patch info demo/host/QnVeltoriStdDB.pa   (its patch)"
"$tool" info demo/host/QnVeltoriStdDB.pa
echo
echo "== kelvaro-patch apply demo/QnVeltoriStdDB.otf demo/host/QnVeltoriStdDB.pa -o $out"
"$tool" apply demo/QnVeltoriStdDB.otf demo/host/QnVeltoriStdDB.pa -o "$out"
echo
echo "== kelvaro-patch verify $out"
"$tool" verify "$out"
echo
echo "== kelvaro-patch info $out   (the revised font)"
"$tool" info "$out"
echo
echo "The revised font carries revision 1.0625 and the installed copy's own name ID 13 strings;"
echo "demo/QnVeltoriStdDB.otf is unchanged."

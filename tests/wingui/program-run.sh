#!/usr/bin/env bash
# The whole Windows program through its Win32 dialogs: kelvaro.exe, with the demo patch in its
# host folder, runs under Wine on a virtual display over a temporary demo drive (KELVARO_DRIVES,
# no restart, no font cache touched), and is answered with the keys a user would press: Enter on
# the start dialog ("次へ"), Enter on the main dialog ("実行"), Esc on the restart prompt
# ("キャンセル"). It must end with status 0, delete the download-folder file and leave the
# installed demo font exactly as kelvaro-patch.exe apply revises it.
# Usage: program-run.sh PREFIX_DIR KELVARO_EXE KELVARO_PATCH_EXE DEMO_DIR
# Exit status 77 (skipped) when Wine, xvfb-run or xdotool is not installed.
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  prefix=${1:?usage: program-run.sh PREFIX_DIR KELVARO_EXE KELVARO_PATCH_EXE DEMO_DIR}
  for tool in wine xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed" >&2
      exit 77
    fi
  done
  here=$(cd "$(dirname "$0")" && pwd)
  bash "$here/wine-prefix.sh" "$prefix"
  prefix=$(cd "$prefix" && pwd)
  status=0
  WINEPREFIX="$prefix" FONTCONFIG_FILE="$prefix/fonts.conf" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    bash "$0" --inside "$prefix" "$2" "$3" "$4" || status=$?
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  exit "$status"
fi

shift
prefix=$1 exe=$2 patch_tool=$3 demo=$4
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" KELVARO_NO_RESTART=1
unset KELVARO_FRONTEND
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-winrun.XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }

font="$work/drive/Windows/Fonts/QnVeltoriStdDB.otf"
download="$work/drive/ProgramData/Quentlar/Fonts/Download/add/40311"
mkdir -p "$work/app/host" "$(dirname "$font")" "$(dirname "$download")"
cp "$exe" "$work/app/kelvaro.exe"
cp "$demo/host/QnVeltoriStdDB.pa" "$work/app/host/"
cp "$demo/QnVeltoriStdDB.otf" "$font"
printf 'demo\n' > "$download"
wine "$patch_tool" apply "$(winpath "$demo/QnVeltoriStdDB.otf")" \
     "$(winpath "$demo/host/QnVeltoriStdDB.pa")" -o "$(winpath "$work/expected.otf")" >/dev/null

fail() {
  echo "FAIL: $*" >&2
  echo "--- visible windows:" >&2
  xdotool search --onlyvisible --name . getwindowname %@ >&2 2>/dev/null || true
  exit 1
}
# wait_window CAPTION [NOT_ID]: the id of a visible window with that caption (other than
# NOT_ID), waiting up to 60 s for it.
wait_window() {
  local id
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      if [ "$id" != "${2:-}" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.2
  done
  fail "no window \"$1\""
}
# answer ID KEY: the key, pressed once the window holds the keyboard focus.
answer() {
  for _ in $(seq 100); do
    if [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; then
      sleep 0.5   # painted and ready for input
      xdotool key "$2"
      return 0
    fi
    sleep 0.1
  done
  fail "window $1 never took the keyboard focus"
}

KELVARO_DRIVES=$(winpath "$work/drive") wine "$work/app/kelvaro.exe" > "$work/out.log" 2>&1 &
pid=$!
caption="QUENTLARフォント 改訂プログラム"
start=$(wait_window "$caption")
answer "$start" Return                       # 次へ
main=$(wait_window "$caption" "$start")       # after the search
answer "$main" Return                         # 実行
end=$(wait_window "確　認")
answer "$end" Escape                          # キャンセル: no restart
status=0
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "kelvaro.exe ended with status $status"
[ -e "$download" ] && fail "the download-folder file is still there"
cmp "$font" "$work/expected.otf" || fail "the installed font is not the revised release"
echo "kelvaro.exe revised the demo font through its dialogs: $(sha256sum < "$font" | cut -c1-16)"

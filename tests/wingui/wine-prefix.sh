#!/usr/bin/env bash
# Makes the Wine prefix of the Windows GUI tests (inside the build folder, never the user's):
# the dialog fonts of the resources mapped to an installed Japanese gothic through the prefix's
# registry, so that Japanese texts are drawn with glyphs instead of empty boxes, and a
# fontconfig file (PREFIX_DIR/fonts.conf) that adds Wine's own fonts (the caption buttons are
# drawn with one of them) and keeps fontconfig's cache inside the prefix.
# Usage: wine-prefix.sh PREFIX_DIR
set -euo pipefail
prefix=${1:?usage: wine-prefix.sh PREFIX_DIR}
face="Noto Sans CJK JP"
stamp="$prefix/.kelvaro-fonts-2"
[ -f "$stamp" ] && exit 0

mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
mkdir -p "$prefix/fontconfig-cache"
cat >"$prefix/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$prefix/fontconfig-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>/usr/share/wine/fonts</dir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$prefix/fonts.conf"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No display while the prefix is made: nothing may pop up.
DISPLAY= wineboot -i >/dev/null 2>&1 || true

reg_utf8="$prefix/kelvaro-fonts.reg.txt"
cat >"$reg_utf8" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"ＭＳ Ｐゴシック"="$face"
"ＭＳ ゴシック"="$face"
"MS PGothic"="$face"
"MS Gothic"="$face"
"MS UI Gothic"="$face"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]
"MS Shell Dlg"="MS UI Gothic"
"MS Shell Dlg 2"="MS UI Gothic"
; The caption, menu and message fonts of the system, as on a Japanese system.
"Tahoma"="MS UI Gothic"

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Decorated"="N"
"Managed"="N"
REG
# regedit reads a Unicode file: UTF-16LE with its byte order mark.
{ printf '\xff\xfe'; sed 's/$/\r/' "$reg_utf8" | iconv -f UTF-8 -t UTF-16LE; } >"$prefix/kelvaro-fonts.reg"
wine regedit /S "$(winepath -w "$prefix/kelvaro-fonts.reg" 2>/dev/null)" >/dev/null 2>&1
wineserver -w
touch "$stamp"

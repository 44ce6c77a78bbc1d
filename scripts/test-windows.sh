#!/usr/bin/env bash
# Builds the Windows tree (build-win/, or $ZEL_WIN_BUILD_DIR) with mingw-w64 and runs, under Wine
# in a private, throw-away WINEPREFIX without a display:
#   - the core test program zelcore_tests.exe (its registry tests use the Wine registry);
#   - zelsession.exe round trips against the Wine registry: import of samples/demo.reg seen by
#     "reg query" with each value's type, "reg export" of that tree read back by the Linux
#     zelsession with the same values, and a refused import that writes nothing;
#   - Cyrillic, Japanese and accented session names and file paths through import, list,
#     export -o and summary -o, and shown in a console;
#   - an import listed by history and undone by undo, which gives the earlier backup back;
#   - the kill trials of scripts/kill-trials-windows.sh.
# Called by scripts/test.sh; needs the Linux zelsession in $ZEL_BUILD_DIR (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The compiler cache keys files by their place below the tree, not by the tree's own path,
# so that a fresh clone elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
build=${ZEL_WIN_BUILD_DIR:-$root/build-win}
linux=${ZEL_BUILD_DIR:-$root/build}

gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
launch=()
command -v ccache >/dev/null &&
  launch=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON "${launch[@]}" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target zelsession zelcore_tests

exe=$build/zelsession.exe
tests=$build/tests/zelcore_tests.exe
file "$exe" | grep -q 'PE32+ executable' || { file "$exe"; echo "windows: zelsession.exe is not PE32+" >&2; exit 1; }
echo "windows: $(file -b "$exe")"

work=$(mktemp -d /tmp/zel-wine-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= WAYLAND_DISPLAY=
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
wineboot -i >/dev/null 2>&1 || true
wineserver -w

echo "windows: zelcore_tests.exe under Wine"
status=0
wine "$tests" --gtest_brief=1 >"$work/tests.log" 2>&1 || status=$?
tr -d '\r' <"$work/tests.log" | tail -n 30
[ "$status" -eq 0 ] || { echo "windows: core tests failed ($status)" >&2; exit 1; }

# --- zelsession.exe round trips against the Wine registry -------------------------------------
unset ZEL_REGISTRY  # zelsession.exe works on the real HKEY_CURRENT_USER of the prefix
maker='HKEY_CURRENT_USER\Software\Veltrane Systems Inc.'
winfile() { printf 'Z:%s' "${1//\//\\}"; }
# One "key|name|type" line per value: of a .reg file, and of "reg query /s".
reg_values() {
  tr -d '\r' <"$1" | awk '
    /^\[/ { key = substr($0, 2, length($0) - 2); next }
    /^"/ || /^@/ {
      if ($0 ~ /^@/) { name = "(Default)"; rest = substr($0, 3) }
      else { i = index($0, "\"="); name = substr($0, 2, i - 2); rest = substr($0, i + 2)
             gsub(/\\\\/, "\\", name) }
      type = "REG_SZ"
      if (rest ~ /^dword:/) type = "REG_DWORD"
      else if (rest ~ /^hex\(2\):/) type = "REG_EXPAND_SZ"
      else if (rest ~ /^hex\(7\):/) type = "REG_MULTI_SZ"
      else if (rest ~ /^hex:/) type = "REG_BINARY"
      print key "|" name "|" type }' | sort
}
query_values() {
  tr -d '\r' | awk -F '    ' '
    /^HKEY_/ { key = $0; next }
    /^    / && NF >= 3 { print key "|" $2 "|" $3 }' | sort
}

wine "$exe" import "$(winfile "$root/samples/demo.reg")" >"$work/import.log" 2>&1 || {
  tr -d '\r' <"$work/import.log"; echo "windows: zelsession.exe import failed" >&2; exit 1; }
reg_values "$root/samples/demo.reg" >"$work/expected.txt"
wine reg query "$maker" /s >"$work/query.txt" 2>/dev/null
query_values <"$work/query.txt" >"$work/actual.txt"
if ! diff -u "$work/expected.txt" "$work/actual.txt"; then
  echo "windows: reg query does not see the imported values with their types" >&2; exit 1
fi
echo "windows: reg query sees all $(wc -l <"$work/expected.txt") values of demo.reg with their types"

# reg export of that tree, read back by the Linux zelsession: the same values as demo.reg.
wine reg export "$maker" "$(winfile "$work/exported.reg")" /y >/dev/null 2>&1
normalise() {  # key|value line, whatever the file's encoding and value order
  if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then iconv -f UTF-16 -t UTF-8 "$1"; else cat "$1"; fi |
    tr -d '\r' | awk '/^\[/ { key = tolower($0); next } /^"/ || /^@/ { print key "|" $0 }' | sort
}
products=$(tr -d '\r' <"$root/samples/demo.reg" | sed -n 's/^\[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc\.\\\([^\\]*\)\]$/\1/p; s/^\[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc\.\\\([^\\]*\)\\.*$/\1/p' | sort -u)
for side in demo exported; do
  src=$root/samples/demo.reg; [ "$side" = exported ] && src=$work/exported.reg
  ZEL_REGISTRY=$work/$side.db "$linux/zelsession" import "$src" >/dev/null
  : >"$work/$side.dump"
  for p in $products; do
    ZEL_REGISTRY=$work/$side.db "$linux/zelsession" export "$p" -o "$work/$side-$p.reg" >/dev/null
    normalise "$work/$side-$p.reg" >>"$work/$side.dump"
  done
done
if ! diff -u "$work/demo.dump" "$work/exported.dump"; then
  echo "windows: reg export read back by zelsession differs from demo.reg" >&2; exit 1
fi
echo "windows: reg export read back by the Linux zelsession gives the same $(wc -l <"$work/demo.dump") values"

# A refused import writes nothing: a file reaching outside the maker's root, and a mailed session
# the user declines.
wine reg export 'HKEY_CURRENT_USER\Software' "$(winfile "$work/before.reg")" /y >/dev/null 2>&1
printf 'REGEDIT4\r\n\r\n[%s\\QMV\\3.0.2\\Sessions\\Refused]\r\n"Server"="$X"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Elsewhere]\r\n"x"="y"\r\n' \
  "$maker" >"$work/outside.reg"
printf 'REGEDIT4\r\n\r\n[%s\\QMV\\3.0.2\\Sessions\\Declined]\r\n"Server"="$X"\r\n' "$maker" >"$work/mailed.reg"
if wine "$exe" import "$(winfile "$work/outside.reg")" >"$work/refused.log" 2>&1; then
  echo "windows: an import outside the maker's root was accepted" >&2; exit 1
fi
printf 'n\n' | wine "$exe" import --ask "$(winfile "$work/mailed.reg")" >"$work/declined.log" 2>&1 || true
grep -q "Nothing was imported" "$work/declined.log" || { tr -d '\r' <"$work/declined.log"; exit 1; }
wine reg export 'HKEY_CURRENT_USER\Software' "$(winfile "$work/after.reg")" /y >/dev/null 2>&1
if ! cmp -s "$work/before.reg" "$work/after.reg"; then
  diff <(normalise "$work/before.reg") <(normalise "$work/after.reg") || true
  echo "windows: a refused import changed the registry" >&2; exit 1
fi
echo "windows: refused and declined imports left the registry unchanged"

# The help names the Windows registry; a ZEL_REGISTRY that names no key of HKEY_CURRENT_USER (a
# file name, as on Linux) is refused with the reason, not listed as an empty registry.
wine "$exe" --help 2>&1 | tr -d '\r' >"$work/help.txt"
if ! grep -q 'Windows registry of the current user (HKEY_CURRENT_USER)' "$work/help.txt" ||
   grep -q 'XDG' "$work/help.txt"; then
  cat "$work/help.txt"; echo "windows: the help does not name the Windows registry" >&2; exit 1
fi
for location in 'C:\nowhere\registry.db' 'HKEY_LOCAL_MACHINE\Software'; do
  if ZEL_REGISTRY=$location wine "$exe" list >"$work/nokey.log" 2>&1; then
    echo "windows: list accepted ZEL_REGISTRY=$location" >&2; exit 1
  fi
  grep -q 'is not a key of HKEY_CURRENT_USER' "$work/nokey.log" || {
    tr -d '\r' <"$work/nokey.log"; echo "windows: list did not name the unusable location" >&2; exit 1; }
done
echo "windows: the help names HKEY_CURRENT_USER; list refuses a ZEL_REGISTRY that is no key of it"

# Arguments and file names in letters outside any ANSI code page: sessions named in Cyrillic,
# Japanese and accented Latin, imported from a file in a folder of such letters, then listed,
# exported and summarised into files there. Wine hands zelsession.exe the UTF-8 command line of
# this shell as UTF-16.
export LC_ALL=C.UTF-8
udir=$work/Données-данные-データ
mkdir -p "$udir"
unames=('Café Crème' 'Сервер Москва' '東京サーバー')
{ printf '\xff\xfe'
  { printf 'Windows Registry Editor Version 5.00\r\n'
    for n in "${unames[@]}"; do
      printf '\r\n[%s\\QMV\\3.1.0\\Sessions\\%s]\r\n"Server"="%s"\r\n' "$maker" "$n" "$n"
    done; } | iconv -f UTF-8 -t UTF-16LE; } >"$udir/сессии 東京.reg"
uimport=$(winfile "$udir/сессии 東京.reg")
wine "$exe" import "$uimport" >"$work/uimport.log" 2>&1 || {
  tr -d '\r' <"$work/uimport.log"; echo "windows: import of a file with a Unicode path failed" >&2; exit 1; }
wine "$exe" list QMV 3.1.0 >"$work/ulist.txt" 2>&1 || { tr -d '\r' <"$work/ulist.txt"; exit 1; }
for n in "${unames[@]}"; do
  # Exactly once: names that sort after the hidden names of a commit once came out twice.
  [ "$(grep -cF "$n" "$work/ulist.txt")" = 1 ] || {
    tr -d '\r' <"$work/ulist.txt"; echo "windows: list does not show the session \"$n\" once" >&2; exit 1; }
  for cmd in export summary; do
    out=$udir/$cmd-$n.txt
    wine "$exe" "$cmd" QMV 3.1.0 "$n" -o "$(winfile "$out")" >"$work/ucmd.log" 2>&1 || {
      tr -d '\r' <"$work/ucmd.log"; echo "windows: $cmd of the session \"$n\" failed" >&2; exit 1; }
    [ -s "$out" ] || { echo "windows: $cmd of \"$n\" wrote nothing to $out" >&2; exit 1; }
  done
done
# The backup of the version (UTF-16) holds every name in its own letters: the Linux zelsession
# reads the same sessions back.
ubackup="$udir/QMV 3.1.0 Сессии 東京.reg"
wine "$exe" export QMV 3.1.0 -o "$(winfile "$ubackup")" >"$work/ucmd.log" 2>&1 || {
  tr -d '\r' <"$work/ucmd.log"; echo "windows: export to a file with a Unicode path failed" >&2; exit 1; }
ZEL_REGISTRY=$work/unicode.db "$linux/zelsession" import "$ubackup" >/dev/null
ZEL_REGISTRY=$work/unicode.db "$linux/zelsession" list QMV 3.1.0 >"$work/ulinux.txt"
for n in "${unames[@]}"; do
  grep -qF "$n" "$work/ulinux.txt" || {
    cat "$work/ulinux.txt"; echo "windows: the backup does not hold the session \"$n\"" >&2; exit 1; }
done
# In a console (Wine makes one for a terminal) the names show in their own letters, whatever the
# console's code page; the terminal's control sequences are taken out before the comparison.
if command -v script >/dev/null; then
  timeout 120 script -qec "wine '$exe' list QMV 3.1.0" /dev/null </dev/null 2>&1 |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' >"$work/uconsole.txt" || true
  for n in "${unames[@]}"; do
    grep -qF "$n" "$work/uconsole.txt" || {
      cat -v "$work/uconsole.txt"; echo "windows: the console does not show \"$n\"" >&2; exit 1; }
  done
fi
echo "windows: Cyrillic, Japanese and accented names and paths pass import, list, export, summary"

# The history of the Windows registry: an import is listed, and undoing it gives back the backup
# of the product from before it, byte for byte.
wine "$exe" export QMV -o "$(winfile "$work/undo-before.reg")" >"$work/undo.log" 2>&1 || {
  tr -d '\r' <"$work/undo.log"; exit 1; }
printf 'REGEDIT4\r\n\r\n[%s\\QMV\\3.1.0\\Sessions\\Undone]\r\n"Server"="$U"\r\n\r\n[%s\\QMV\\3.1.0\\Sessions\\Production]\r\n"Server"="$V"\r\n' \
  "$maker" "$maker" >"$work/undone.reg"
wine "$exe" import "$(winfile "$work/undone.reg")" >"$work/undo.log" 2>&1 || {
  tr -d '\r' <"$work/undo.log"; echo "windows: the import to undo failed" >&2; exit 1; }
wine "$exe" history QMV --json 2>&1 | tr -d '\r' >"$work/history.json"
grep -q '"what": "Import of undone.reg"' "$work/history.json" || {
  cat "$work/history.json"; echo "windows: the history does not list the import" >&2; exit 1; }
# Times for machines: ISO 8601 with the offset, as on Linux (the C library's %z is a zone name).
grep -Eq '"when": "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}"' \
  "$work/history.json" || {
  cat "$work/history.json"; echo "windows: history --json gives no ISO 8601 time" >&2; exit 1; }
wine "$exe" undo >"$work/undo.log" 2>&1 || {
  tr -d '\r' <"$work/undo.log"; echo "windows: zelsession.exe undo failed" >&2; exit 1; }
wine "$exe" export QMV -o "$(winfile "$work/undo-after.reg")" >"$work/undo.log" 2>&1 || {
  tr -d '\r' <"$work/undo.log"; exit 1; }
if ! cmp -s "$work/undo-before.reg" "$work/undo-after.reg"; then
  diff <(normalise "$work/undo-before.reg") <(normalise "$work/undo-after.reg") || true
  echo "windows: undo of an import did not give the backup from before it back" >&2; exit 1
fi
echo "windows: an import is in the history, and its undo gives the backup from before it back"

# Killed and interrupted imports leave each version wholly before or after, with the history
# agreeing (10 kills of each of the three imports here; the script takes a number of trials per
# import for a longer run).
"$root/scripts/kill-trials-windows.sh" "${ZEL_KILL_TRIALS:-10}"

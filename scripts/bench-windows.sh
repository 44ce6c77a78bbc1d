#!/usr/bin/env bash
# Times the import of 10,000 sessions under Wine: zelsession.exe import against the registry
# editor's own "regedit /s" of the same file, alternately, RUNS times each (default 3), on one Wine
# server kept up for the whole run (a console program waiting on its input holds it: after
# wineboot, "wineserver -p" does not, and "wineserver -w" would wait for ever). Before each run
# the maker's tree is removed. Prints each time and the medians.
#
# usage: scripts/bench-windows.sh [RUNS] [SESSIONS]   (ZEL_WIN_BUILD_DIR: the Windows build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEL_WIN_BUILD_DIR:-$root/build-win}
runs=${1:-3}
sessions=${2:-10000}
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=(); command -v ninja >/dev/null && gen=(-G Ninja)
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target zelsession >/dev/null
exe=$build/zelsession.exe
unset ZEL_REGISTRY

work=$(mktemp -d /tmp/zel-bench-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= WAYLAND_DISPLAY=
keeper=
cleanup() {
  [ -n "$keeper" ] && kill "$keeper" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1 || true
wineserver -w
mkfifo "$work/hold"
wine cmd <"$work/hold" >/dev/null 2>&1 &
keeper=$!
exec 3>"$work/hold"  # the console program reads this until the end

maker='HKEY_CURRENT_USER\Software\Veltrane Systems Inc.'
{ printf 'REGEDIT4\r\n\r\n[%s\\QMV\\3.1.0]\r\n"CurrentSession"="S00001"\r\n' "$maker"
  for ((i = 1; i <= sessions; i++)); do
    printf '\r\n[%s\\QMV\\3.1.0\\Sessions\\S%05d]\r\n"Protocol"="TCPIP"\r\n"Comment_Remarks"="Session %d"\r\n' \
      "$maker" "$i" "$i"
    printf '"User"="OPER.S%05d"\r\n"PasswordStored"="0"\r\n"PasswordMask"="CVCVCN"\r\n"TimeBase"="LCT"\r\n' "$i"
    printf '"Host_IP_Addr"="10.20.%d.%d"\r\n"IPv6Mode"="0"\r\n"TcpIp_Port"=dword:%08x\r\n' \
      $((i / 250 % 250)) $((i % 250)) $((1000 + i % 5000))
    printf '"Timeout"=dword:001b7740\r\n"TraceLevel"=dword:00000000\r\n"Max_Msg"=dword:00004000\r\n'
    printf '"Max_Packet"=dword:00004000\r\n"HeartBeat"=dword:00000000\r\n"Server"="$ZGW1"\r\n'
    printf '"Encryption"="0"\r\n"QmvMemoryPool"="2500"\r\n"Snd CI"="1"\r\n'
  done; } >"$work/sessions.reg"
file="Z:${work//\//\\}\\sessions.reg"

ms() { echo $((($(date +%s%N) - $1) / 1000000)); }
clear_tree() { wine reg delete "$maker" /f >/dev/null 2>&1 || true; }
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

ours=() theirs=()
for ((r = 1; r <= runs; r++)); do
  clear_tree
  t=$(date +%s%N)
  wine regedit /s "$file" >/dev/null 2>&1
  theirs+=("$(ms "$t")")
  clear_tree
  t=$(date +%s%N)
  wine "$exe" import "$file" >/dev/null 2>&1
  ours+=("$(ms "$t")")
  echo "bench-windows: run $r: regedit /s ${theirs[-1]} ms, zelsession import ${ours[-1]} ms"
done
# Both must have written the same sessions.
count=$(wine reg query "$maker\\QMV\\3.1.0\\Sessions" 2>/dev/null | tr -d '\r' | grep -c 'Sessions\\S' || true)
[ "$count" -eq "$sessions" ] || { echo "bench-windows: $count of $sessions sessions imported" >&2; exit 1; }
a=$(median "${theirs[@]}") b=$(median "${ours[@]}")
echo "bench-windows: $sessions sessions, medians of $runs: regedit /s $a ms, zelsession import $b ms" \
  "($(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')x as fast)"

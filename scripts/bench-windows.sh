#!/usr/bin/env bash
# Times "zelsession.exe import" of a 10,000-session registry file (the file of
# bench/regfile_import.cpp: 20 values per session, REGEDIT4) against "regedit /s" of the same file,
# both under Wine on an empty maker's tree of a private prefix; best of $ZEL_BENCH_RUNS (3) runs.
# Builds the Windows tree as scripts/test-windows.sh does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEL_WIN_BUILD_DIR:-$root/build-win}
runs=${ZEL_BENCH_RUNS:-3}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target zelsession >/dev/null

work=$(mktemp -d /tmp/zel-winbench-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= WAYLAND_DISPLAY=
unset ZEL_REGISTRY
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
wineboot -i >/dev/null 2>&1 || true
wineserver -p || true  # keep one server for every run, as a Windows session has one registry

file=$work/sessions.reg
root_key='HKEY_CURRENT_USER\Software\Veltrane Systems Inc.'
{
  printf 'REGEDIT4\r\n\r\n[%s\\QMV\\3.1.0]\r\n"CurrentSession"="S00000"\r\n' "$root_key"
  for ((i = 0; i < 10000; i++)); do
    printf '\r\n[%s\\QMV\\3.1.0\\Sessions\\S%05d]\r\n' "$root_key" "$i"
    printf '"Protocol"="TCPIP"\r\n"User"="OPER.U%d"\r\n"Password"="8C1A41925319AF0A68E19479"\r\n"PasswordStored"="1"\r\n"PasswordMask"="CVCVCN"\r\n"TimeBase"="LCT"\r\n"Host_IP_Addr"="10.%d.%d.%d"\r\n"IPv6Mode"="0"\r\n' \
      "$i" $((i / 65536)) $(((i / 256) % 256)) $((i % 256))
    printf '"TcpIp_Port"=dword:%08x\r\n"Timeout"=dword:001b7740\r\n"TraceLevel"=dword:00000000\r\n"Max_Msg"=dword:00004000\r\n"Max_Packet"=dword:00004000\r\n"HeartBeat"=dword:00000000\r\n' \
      $((1024 + i % 1000))
    printf '"Server"="$ZGW%d"\r\n"Encryption"="0"\r\n"QmvMemoryPool"="2500"\r\n"Comment_Remarks"="Session %d of the backup"\r\n"Snd CI Play"="C:\\\\Sounds\\\\1-01-Horn.wav"\r\n"AutoLogoff"="30"\r\n' \
      $((i % 10)) "$i"
  done
} >"$file"
winfile="Z:${file//\//\\}"
echo "file: 10000 sessions, $(wc -c <"$file") bytes"

best() {  # best wall time in seconds of $runs runs of "$@" on an empty tree
  local best=
  for ((r = 0; r < runs; r++)); do
    wine reg delete "$root_key" /f >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    local t
    t=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
zel=$(best wine "$build/zelsession.exe" import "$winfile")
sessions() {  # the subkeys of the Sessions key, as reg query lists them
  wine reg query "$root_key\\QMV\\3.1.0\\Sessions" 2>/dev/null | tr -d '\r' | grep -c '^HKEY_.*\\Sessions\\' || true
}
count=$(sessions)
regedit=$(best wine regedit /s "$winfile")
count2=$(sessions)
echo "zelsession.exe import: ${zel} s (sessions written: $count)"
echo "wine regedit /s:       ${regedit} s (sessions written: $count2)"
echo "ratio zelsession.exe / regedit: $(echo "scale=2; $zel / $regedit" | bc)"

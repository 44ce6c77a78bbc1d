#!/usr/bin/env bash
# Kills zelsession.exe under Wine at random moments of an import and checks that the next run of
# any command leaves the maker's tree exactly as before the import or exactly as after it, with
# no key of ours anywhere in it and no journal left, and that the history agrees: its newest
# entry is the import exactly when the tree is as after it. Three imports, each into a tree of
# 2,000 sessions in QMV 3.1.0 with the current session changed:
#   new      2,000 new sessions;
#   change   new values for the 2,000 existing sessions;
#   restore  the backup of the product (zelsession export QMV -o), over the changed sessions.
# Every third kill also restarts Wine's server before the next run, so that process ids begin
# again. Then killed dry runs (the registry must stay byte for byte as it was) and Ctrl+C sent
# to an import in a console (stops whole or completes).
#
# usage: scripts/kill-trials-windows.sh [TRIALS_PER_IMPORT]   (default 8; ZEL_WIN_BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEL_WIN_BUILD_DIR:-$root/build-win}
trials=${1:-8}
exe=$build/zelsession.exe
[ -f "$exe" ] || { echo "kill trials: $exe is not built" >&2; exit 1; }

work=$(mktemp -d /tmp/zel-kill-XXXXXX)
# Only this run's zelsession.exe processes (Wine gives each the program's path, then the
# arguments, which name this run's folder) are killed: not the shell or terminal around them.
mine="^[^ ]*zelsession\\.exe .*${work##*/}"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= WAYLAND_DISPLAY=
cleanup() { [ -n "${ZEL_KEEP_KILL_TRIALS:-}" ] && { echo "kept $work"; return; }; pkill -9 -f "$mine" 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
wineboot -i >/dev/null 2>&1 || true
wineserver -w

maker='HKEY_CURRENT_USER\Software\Veltrane Systems Inc.'
winfile() { printf 'Z:%s' "${1//\//\\}"; }
run() { wine "$exe" "$@" </dev/null >"$work/run.log" 2>&1; }
snapshot() {  # the maker's tree as the registry editor exports it
  wine reg export "$maker" "$(winfile "$1")" /y >/dev/null 2>&1 || : >"$1"
}
newest_entry() {  # the words of the newest history entry of QMV ("" when there is none)
  wine "$exe" history QMV --json </dev/null 2>/dev/null | tr -d '\r' |
    sed -n 's/.*"what": "\([^"]*\)".*/\1/p' | head -n 1
}
ours_left() {  # keys of ours in the tree, or a journal
  { [ -s "$1" ] && iconv -f UTF-16 -t UTF-8 "$1" | grep -q '{zel-'; } ||
    wine reg query 'HKEY_CURRENT_USER\Software\ZEL Session Manager\Journal' >/dev/null 2>&1
}

# --- the three files --------------------------------------------------------------------------
session() {  # name, server, port
  printf '\r\n[%s\\QMV\\3.1.0\\Sessions\\%s]\r\n"Protocol"="TCPIP"\r\n"Comment_Remarks"="%s on %s"\r\n' \
    "$maker" "$1" "$1" "$2"
  printf '"User"="OPER.%s"\r\n"PasswordMask"="CVCVCN"\r\n"Host_IP_Addr"="10.20.%d.%d"\r\n' \
    "$1" $(($3 % 250)) $(($3 % 200))
  printf '"TcpIp_Port"=dword:%08x\r\n"Timeout"=dword:001b7740\r\n"Server"="%s"\r\n"QmvMemoryPool"="2500"\r\n' \
    "$3" "$2"
}
# The history keeps the newest 4 entries, so that it does not grow from trial to trial (every run
# reads it) and each import also prunes and, now and then, compacts the history file.
{ printf 'REGEDIT4\r\n'; tr -d '\r' <"$root/samples/demo.reg" | tail -n +2 | sed 's/$/\r/'
  printf '\r\n[%s\\SetupDesk\\3.1.0\\Window]\r\n"HistoryEntries"="4"\r\n"HistoryDays"="0"\r\n' "$maker"
  for i in $(seq -w 1 2000); do session "S$i" '$ZGW1' $((1000 + 10#$i)); done; } >"$work/base.reg"
{ printf 'REGEDIT4\r\n\r\n[%s\\QMV\\3.1.0]\r\n"CurrentSession"="N0001"\r\n' "$maker"
  for i in $(seq -w 1 2000); do session "N$i" '$ZGW3' $((3000 + 10#$i)); done; } >"$work/new.reg"
{ printf 'REGEDIT4\r\n\r\n[%s\\QMV\\3.1.0]\r\n"CurrentSession"="S2000"\r\n' "$maker"
  for i in $(seq -w 1 2000); do session "S$i" '$ZGW2' $((5000 + 10#$i)); done; } >"$work/change.reg"

run import "$(winfile "$work/base.reg")" || { tr -d '\r' <"$work/run.log"; exit 1; }
run export QMV -o "$(winfile "$work/restore.reg")" || { tr -d '\r' <"$work/run.log"; exit 1; }
snapshot "$work/base.snap"

# The state before and after each import, from runs that are not killed, and how long one takes.
declare -A before after file took
printf 'REGEDIT4\r\n\r\n[-%s\\QMV]\r\n' "$maker" >"$work/drop.reg"
reset_to() {  # base | changed
  run import "$(winfile "$work/drop.reg")"
  run import "$(winfile "$work/restore.reg")"
  [ "$1" = changed ] && run import "$(winfile "$work/change.reg")"
  return 0
}
for kind in new change restore; do
  case $kind in
    new) file[$kind]=new.reg; start=base ;;
    change) file[$kind]=change.reg; start=base ;;
    restore) file[$kind]=restore.reg; start=changed ;;
  esac
  reset_to $start
  snapshot "$work/$kind.before"
  t0=$(date +%s%N)
  run import "$(winfile "$work/${file[$kind]}")" || { tr -d '\r' <"$work/run.log"; exit 1; }
  took[$kind]=$((($(date +%s%N) - t0) / 1000000))
  snapshot "$work/$kind.after"
  cmp -s "$work/$kind.before" "$work/$kind.after" && { echo "kill trials: $kind changes nothing" >&2; exit 1; }
  echo "kill trials: import $kind takes ${took[$kind]} ms uninterrupted"
done

# --- killed imports ---------------------------------------------------------------------------
failures=0
declare -A wasBefore wasAfter landed
for kind in new change restore; do
  wasBefore[$kind]=0; wasAfter[$kind]=0; landed[$kind]=0
  start=base; [ $kind = restore ] && start=changed
  for ((t = 1; t <= trials; t++)); do
    reset_to $start
    delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (took[$kind] + 1)))
    wine "$exe" import "$(winfile "$work/${file[$kind]}")" </dev/null >/dev/null 2>&1 &
    launcher=$!
    sleep "$(printf '0.%03d' $((delay % 1000)))"; sleep $((delay / 1000))
    if pkill -9 -f "$mine"; then landed[$kind]=$((landed[$kind] + 1)); fi
    wait $launcher 2>/dev/null || true
    restarted=""
    if ((t % 3 == 0)); then wineserver -k 2>/dev/null || true; restarted=" (server restarted)"; fi
    run list || true  # any command puts right what the killed run left
    snapshot "$work/state"
    # The newest entry before this import was another file's (reset_to's last import).
    newest=$(newest_entry)
    imported="Import of ${file[$kind]}"
    if cmp -s "$work/state" "$work/$kind.before"; then
      wasBefore[$kind]=$((wasBefore[$kind] + 1))
      if [ "$newest" = "$imported" ]; then
        failures=$((failures + 1))
        echo "kill trials: $kind trial $t (kill after ${delay} ms$restarted): the history lists the import, the registry is as before" >&2
      fi
    elif cmp -s "$work/state" "$work/$kind.after"; then
      wasAfter[$kind]=$((wasAfter[$kind] + 1))
      if [ "$newest" != "$imported" ]; then
        failures=$((failures + 1))
        echo "kill trials: $kind trial $t (kill after ${delay} ms$restarted): the registry is as after, the history's newest entry is \"$newest\"" >&2
      fi
    else
      failures=$((failures + 1))
      echo "kill trials: $kind trial $t (kill after ${delay} ms$restarted) left a third state:" >&2
      diff <(iconv -f UTF-16 -t UTF-8 "$work/$kind.before") <(iconv -f UTF-16 -t UTF-8 "$work/state") |
        head -n 20 >&2 || true
    fi
    if ours_left "$work/state"; then
      failures=$((failures + 1))
      echo "kill trials: $kind trial $t left a key of ours or a journal$restarted" >&2
    fi
  done
  echo "kill trials: $kind: $trials kills (${landed[$kind]} while it ran): ${wasBefore[$kind]} before, ${wasAfter[$kind]} after, the history agreeing"
done

# --- killed dry runs and Ctrl+C ---------------------------------------------------------------
reset_to base
snapshot "$work/dry.before"
for ((t = 1; t <= (trials + 1) / 2; t++)); do
  delay=$((RANDOM % (took[new] + 1)))
  wine "$exe" import --dry-run "$(winfile "$work/new.reg")" </dev/null >/dev/null 2>&1 &
  launcher=$!
  sleep "$(printf '0.%03d' $((delay % 1000)))"; sleep $((delay / 1000))
  pkill -9 -f "$mine" || true
  wait $launcher 2>/dev/null || true
  run list || true
  snapshot "$work/state"
  if ! cmp -s "$work/state" "$work/dry.before"; then
    failures=$((failures + 1)); echo "kill trials: a killed dry run changed the registry" >&2
  fi
done
echo "kill trials: $(((trials + 1) / 2)) killed dry runs left the registry byte for byte as it was"

if command -v script >/dev/null; then
  stopped=0 completed=0 said=0
  for ((t = 1; t <= (trials + 1) / 2; t++)); do
    reset_to base
    delay=$((RANDOM % (took[new] + 1)))
    script -qec "wine '$exe' import '$(winfile "$work/new.reg")'" /dev/null </dev/null >"$work/ctrlc.log" 2>&1 &
    launcher=$!
    sleep "$(printf '0.%03d' $((delay % 1000)))"; sleep $((delay / 1000))
    pkill -INT -f "$mine" || true
    wait $launcher 2>/dev/null || true
    pkill -9 -f "$mine" 2>/dev/null || true  # a run that did not stop
    run list || true
    snapshot "$work/state"
    if cmp -s "$work/state" "$work/new.before"; then
      stopped=$((stopped + 1))
      grep -q 'interrupted; nothing was imported' "$work/ctrlc.log" && said=$((said + 1))
    elif cmp -s "$work/state" "$work/new.after"; then
      completed=$((completed + 1))
    else
      failures=$((failures + 1)); echo "kill trials: Ctrl+C left a third state" >&2
    fi
    ours_left "$work/state" && { failures=$((failures + 1)); echo "kill trials: Ctrl+C left a key of ours" >&2; }
  done
  echo "kill trials: Ctrl+C: $stopped stopped whole ($said saying so), $completed completed"
fi

if ((failures > 0)); then
  echo "kill trials: $failures failure(s)" >&2
  exit 1
fi
echo "kill trials: every killed or interrupted run left the registry wholly before or after, and the history with it"

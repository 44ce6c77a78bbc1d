#!/usr/bin/env bash
# Builds a release tree in build-release/ and runs every benchmark, printing the figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# A measurement, not a gate: GCC 12 reports false -Wrestrict warnings at -O3, so they stay warnings.
ZEL_BUILD_DIR=${ZEL_BENCH_DIR:-$root/build-release} "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_TESTS=OFF -DZEL_WERROR=OFF
export QT_QPA_PLATFORM=offscreen
build=${ZEL_BENCH_DIR:-$root/build-release}
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
# zelConfig's start against a bare Qt window, on an Xvfb of its own: no display of the caller.
if [ -x "$build/bench/zel_startup_bench" ]; then
  echo "== zel_startup_bench"
  "$build/bench/zel_startup_bench"
fi

#!/usr/bin/env bash
# Configures and builds the tree in build/ (or $ZEL_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The compiler cache keys files by their place below the tree, not by the tree's own path,
# so that a fresh clone elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
build=${ZEL_BUILD_DIR:-$root/build}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
# A compiler cache, where one is installed, makes rebuilds from a new clone cheap.
launch=()
command -v ccache >/dev/null &&
  launch=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# The project's own builds treat warnings as errors; a plain cmake build does not.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON \
    "${launch[@]}" "$@" >/dev/null
else
  cmake -S "$root" -B "$build" -DZEL_WERROR=ON "${launch[@]}" "$@" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"

#!/usr/bin/env bash
# Sets up, builds and runs every test headless; ends with ctest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The compiler cache keys files by their place below the tree, not by the tree's own path,
# so that a fresh clone elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${ZEL_BUILD_DIR:-$root/build}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/zel-runtime-XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"

# The fuzz targets also run as libFuzzer programs for a short while when clang is present.
if command -v clang++ >/dev/null; then
  fuzzbuild=${ZEL_FUZZ_BUILD_DIR:-$root/build-fuzz}
  if [ ! -f "$fuzzbuild/CMakeCache.txt" ]; then
    launch=()
    command -v ccache >/dev/null &&
      launch=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    CC=clang CXX=clang++ cmake -S "$root" -B "$fuzzbuild" -DZEL_FUZZ=ON -DZEL_BUILD_GUI=OFF -DZEL_WERROR=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launch[@]}" >/dev/null
  fi
  cmake --build "$fuzzbuild" --parallel "$(nproc)"
  for f in "$fuzzbuild"/fuzz/*_fuzz; do
    [ -x "$f" ] || continue
    name=$(basename "$f" _fuzz)
    work=$(mktemp -d)
    cp -r "$root/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
    # A fixed seed keeps the suite repeatable; longer free runs are for hunting.
    echo "fuzz: $name (20 s)"
    "$f" -seed=1 -max_total_time=20 -print_final_stats=0 "$work" 2>"$work.log" >/dev/null || {
      tail -n 40 "$work.log"; echo "fuzz: $name failed" >&2; exit 1; }
    rm -rf "$work" "$work.log"
  done
fi

(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)

# The Windows build of the core and zelsession.exe, tested under Wine (scripts/test-windows.sh).
ZEL_BUILD_DIR=$build "$root/scripts/test-windows.sh"

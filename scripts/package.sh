#!/usr/bin/env bash
# Builds the Debian package zel-session-manager_<version>_amd64.deb in the top folder of the tree
# (or in $ZEL_PACKAGE_DIR): a Release build in build-pkg/ (or $ZEL_BUILD_DIR) without tests and
# benchmarks, with Debian's hardening flags, packed by CPack. Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
build=${ZEL_BUILD_DIR:-$root/build-pkg}
out=${ZEL_PACKAGE_DIR:-$root}

# Debian's compiler and linker flags (stack protector, fortified functions, read-only relocations).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_TESTS=OFF \
    -DZEL_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
fi
cmake --build "$build" --parallel "${ZEL_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=$(ls "$build"/package/zel-session-manager_*.deb)
cp "$deb" "$out/"
echo "$out/$(basename "$deb")"

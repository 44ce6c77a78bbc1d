#!/usr/bin/env bash
# Sets up, builds and starts the utility on a registry made from the sample in the build folder.
# The user's own registry is never touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${ZEL_BUILD_DIR:-$root/build}

export ZEL_REGISTRY="$build/sample-registry.db"
rm -f "$ZEL_REGISTRY" "$ZEL_REGISTRY-wal" "$ZEL_REGISTRY-shm"
"$build/zelsession" import "$root/samples/demo.reg" >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "zelConfig needs a graphical display (set DISPLAY, or run under xvfb-run); the sample registry is $ZEL_REGISTRY"
  exit 1
fi
exec "$build/zelConfig" "$@"

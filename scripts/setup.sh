#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running the session manager need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libfontconfig-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6 libgl1-mesa-dev
  libqt6multimedia6 libpulse0  # the Try buttons: Qt Multimedia on the desktop's sound server
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core xdg-utils poppler-utils xvfb xauth
  libxcb-damage0-dev  # the start-up benchmark watches windows paint through X DAMAGE
  # the Debian package: its dependencies, manual pages, and the checks of what it installs
  dpkg-dev help2man lintian desktop-file-utils appstream man-db bash-completion
  # Windows build of the core and zelsession.exe, and Wine to run its tests
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: run this script as root (or install them with apt-get) and try again" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Makes the Debian package from this build (cpack), installs it, tries the installed programs and
# files, and purges it again: nothing of it may be left behind. Installing needs root; the test is
# skipped (status 77) without it, or when the package is installed on this machine already.
# Usage: debian_package.sh BUILD-FOLDER SOURCE-FOLDER
set -euo pipefail
build=$1 source=$2
package=zel-session-manager

installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; }
if [ "$(id -u)" -ne 0 ]; then
  echo "debian_package: skipped: installing a package needs root"
  exit 77
fi
if installed; then
  echo "debian_package: skipped: $package is installed here already and the test would purge it"
  exit 77
fi

apt=(apt-get -y -qq -o DPkg::Lock::Timeout=120)
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)
# The package never stays installed, whatever fails.
cleanup() {
  if installed; then "${apt[@]}" purge "$package" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "debian_package: $*" >&2; exit 1; }

# The tools' chatter goes to a log that is shown only when they fail.
quiet() { "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "failed: $*"; }; }

quiet cpack -G DEB -B "$work/cpack" --config "$build/CPackConfig.cmake"
deb=$(ls "$work"/cpack/"$package"_*_amd64.deb) || fail "cpack made no package"
version=$(dpkg-deb -f "$deb" Version)
quiet "${apt[@]}" install "$deb"
dpkg -L "$package" >"$work/files"

export HOME=$work/home ZEL_REGISTRY=$work/registry.db QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
[ "$(/usr/bin/zelsession --version)" = "zelsession (ZEL Session Manager) ${version%-*}" ] ||
  fail "zelsession --version: $(/usr/bin/zelsession --version)"
/usr/bin/zelsession import "$source/samples/demo.reg" >/dev/null
/usr/bin/zelsession list | grep -qx QMV || fail "zelsession list does not show QMV"
/usr/bin/zelConfig --version | grep -q "ZEL Session Manager" || fail "zelConfig --version"
# Started for real, the explorer finds its image library in the installed data folder; it runs
# until the time is up.
timeout 3 /usr/bin/zelConfig >/dev/null 2>"$work/zelConfig.err" || true
if grep -q "Cannot load" "$work/zelConfig.err"; then fail "$(cat "$work/zelConfig.err")"; fi

desktop-file-validate /usr/share/applications/com.veltrane.zelConfig.desktop \
  /usr/share/applications/zelsession-import.desktop
appstreamcli validate --no-net /usr/share/metainfo/com.veltrane.zelConfig.metainfo.xml >/dev/null
for page in zelsession zelConfig; do
  warnings=$(MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
# Completion of a version name reads it from the registry through zelsession list.
versions=$(bash -c 'source /usr/share/bash-completion/bash_completion
  source /usr/share/bash-completion/completions/zelsession
  COMP_WORDS=(zelsession list QMV ""); COMP_CWORD=3; COMP_LINE="zelsession list QMV "
  COMP_POINT=${#COMP_LINE}; _zelsession; printf "%s\n" "${COMPREPLY[@]}"')
grep -qx "3.1.0" <<<"$versions" || fail "completion of QMV's versions gave: $versions"

quiet "${apt[@]}" purge "$package"
# What is left of the package's files: shared folders such as /usr/bin may stay, nothing else.
left=$(while IFS= read -r path; do
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ $path == *"$package"* ]]; }; then echo "$path"; fi
done <"$work/files")
[ -z "$left" ] || fail "left after the purge: $left"
echo "debian_package: installed, tried and purged $(basename "$deb")"

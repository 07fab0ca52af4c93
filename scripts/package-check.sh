#!/usr/bin/env bash
# Makes the Debian package from a configured build folder and checks it the way a Debian
# maintainer would: lintian (any error or warning that has no written override fails),
# appstreamcli on the AppStream metadata and desktop-file-validate on the desktop entry,
# both as the package installs them, and that the libraries it loads are among its
# dependencies.
#   package-check.sh BUILD_FOLDER
# With GRABETA_INSTALL_CHECK=1 (as root) it also installs the package with apt, starts
# the installed program with --version and removes the package again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:?usage: package-check.sh BUILD_FOLDER}
case $folder in /*) ;; *) folder=$root/$folder ;; esac
[ -f "$folder/CPackConfig.cmake" ] || {
  echo "package-check: $folder is not a configured build folder" >&2
  exit 2
}

cd "$folder"
rm -f grabeta_*.deb
cmake --build . -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
cpack -G DEB >/dev/null
debs=(grabeta_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
  echo "package-check: cpack made no single grabeta_*.deb" >&2
  exit 1
}
deb=$folder/${debs[0]}
echo "package: $deb"

status=0
echo "== lintian"
# Informational and pedantic tags are shown too, but only errors and warnings fail.
if ! lintian --pedantic --display-info --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2); then
  echo "package-check: lintian reports errors or warnings" >&2
  status=1
fi

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

echo "== appstreamcli"
# The tree, not just the file: that also finds the desktop entry the metadata launches.
if ! compgen -G "$unpacked/usr/share/metainfo/*.metainfo.xml" >/dev/null; then
  echo "package-check: no AppStream metadata in usr/share/metainfo" >&2
  status=1
elif ! appstreamcli validate-tree --no-net --explain "$unpacked"; then
  status=1
fi

echo "== desktop-file-validate"
desktop=$unpacked/usr/share/applications/grabeta.desktop
if [ ! -f "$desktop" ]; then
  echo "package-check: no desktop entry in usr/share/applications" >&2
  status=1
else
  # Some errors still leave its exit status at 0 ("will be fatal in the future"), so any
  # message at all fails.
  messages=$(desktop-file-validate "$desktop" 2>&1) || status=1
  if [ -n "$messages" ]; then
    echo "$messages"
    status=1
  else
    echo "grabeta.desktop: ok"
  fi
fi

echo "== dependencies"
# The libraries the program loads, found by dpkg-shlibdeps: a module linked but missing
# here would install a program that does not start.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libdiscid0 libqt6network6 libqt6widgets6 libpulse0; do
  if ! grep -qE "(^|, )$needed( |,|$)" <<<"$depends"; then
    echo "package-check: $needed is not among the package's dependencies: $depends" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "Depends: $depends"

installed() { dpkg-query -W -f='${Status}' grabeta 2>/dev/null | grep -q 'install ok installed'; }
if [ "${GRABETA_INSTALL_CHECK:-0}" = 1 ] && [ $status -eq 0 ]; then
  echo "== apt install"
  if installed; then
    # Someone's own installation is left alone.
    echo "grabeta is installed already: the install check is skipped"
    exit 0
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt=(apt-get -y -qq -o DPkg::Lock::Timeout=120)
  "${apt[@]}" install "$deb" >/dev/null
  version=$(/usr/bin/grabeta --version) || version="(no answer)"
  echo "installed /usr/bin/grabeta: $version"
  man -w grabeta >/dev/null || { echo "package-check: man finds no grabeta page" >&2; status=1; }
  "${apt[@]}" remove grabeta >/dev/null
  [ "$version" = "Grabeta 1.0" ] || {
    echo "package-check: the installed program says «$version»" >&2
    status=1
  }
fi

exit $status

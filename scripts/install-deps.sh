#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: it only asks apt for what is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format clang-tidy
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins
  libqt6svg6 qt6-image-formats-plugins qt6-translations-l10n
  libpulse-dev libcdio-dev libcdio-paranoia-dev libcdio-cdda-dev libcdio-utils
  libsndfile1-dev libmpg123-dev libsoxr-dev libcue-dev libtag1-dev libebur128-dev libdiscid-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev libtsan2
  xvfb xauth xdotool x11-apps imagemagick pulseaudio pulseaudio-utils dpkg-dev bc poppler-utils
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-droid-fallback
  lintian appstream desktop-file-utils
  # The tape test of matched levels measures the tape with a meter of its own.
  ffmpeg
  # The sound tests run once more on a private PipeWire stack (scripts/with-sound-server.sh).
  pipewire wireplumber pipewire-pulse dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

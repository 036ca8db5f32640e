#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again; never asks questions.
#   install-deps.sh          the Linux build, the program and its tests
#   install-deps.sh windows  the Windows cross build of the platform layer and Wine to test it
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev libssl-dev openssl curl
  libjsoncpp-dev libfmt-dev libsqlite3-dev sqlite3
  libzip-dev zip unzip libxlsxwriter-dev python3-openpyxl
  libcpp-httplib-dev
  libbenchmark-dev doctest-dev time
  python3
  fonts-noto-cjk
  xvfb xauth imagemagick xdotool xclip trayer
  dpkg-dev file lintian desktop-file-utils appstream
)

if [ "${1:-}" = windows ]; then
  # The POSIX thread model of MinGW-w64, which std::thread needs.
  packages=(cmake ninja-build doctest-dev g++-mingw-w64-x86-64-posix wine64)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

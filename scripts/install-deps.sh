#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Idempotent: packages already present are left alone, and the package lists
# are refreshed only when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6sql6-sqlite libqt6sql6-odbc libgl-dev
  libsofia-sip-ua-dev libsofia-sip-ua-glib-dev libglib2.0-dev
  libespeak-ng-dev espeak-ng-data libsndfile1-dev libspeexdsp-dev libspandsp-dev
  libcurl4-openssl-dev
  unixodbc-dev unixodbc libsqliteodbc odbc-postgresql sqlite3
  libgtest-dev libgmock-dev googletest
  sip-tester python3 python3-aiosmtpd xdg-utils
  fonts-dejavu-core fonts-liberation
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

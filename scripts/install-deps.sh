#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Idempotent: packages already present are left alone, and the package lists
# are refreshed only when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6sql6-sqlite libqt6sql6-odbc libgl-dev
  libsofia-sip-ua-dev libsofia-sip-ua-glib-dev libglib2.0-dev
  libespeak-ng-dev espeak-ng-data libsndfile1-dev libspeexdsp-dev libspandsp-dev
  libcurl4-openssl-dev
  unixodbc-dev unixodbc libsqliteodbc odbc-postgresql odbc-mariadb sqlite3
  postgresql mariadb-server mariadb-client
  libgtest-dev libgmock-dev googletest
  sip-tester python3 python3-aiosmtpd xdg-utils
  kamailio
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

# The database servers are installed for the tests, which start private
# servers of their own; the packages' own services are not needed. Without
# systemd their installation starts them through invoke-rc.d and fails when
# that start fails (as in a container), so for the length of the
# installation a policy (policy-rc.d, exit code 101) tells invoke-rc.d to
# start nothing. A policy the machine already has is left alone.
policy=/usr/sbin/policy-rc.d
if [ ! -d /run/systemd/system ] && [ ! -e "$policy" ]; then
  $SUDO sh -c "printf '#!/bin/sh\\nexit 101\\n' > $policy && chmod 755 $policy"
  trap '$SUDO rm -f "$policy"' EXIT
fi

$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

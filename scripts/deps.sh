#!/usr/bin/env bash
# Installs the Debian 12 packages Kvindal needs to build, run and test; only what is missing.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libsqlite3-dev sqlite3 libssl-dev libicu-dev
  postgresql libqt6sql6-psql libpq-dev
  libzip-dev libfreexl-dev libshp-dev mdbtools-dev libxlsxwriter-dev libkainjow-mustache-dev
  libgl-dev libxkbcommon-dev
  poppler-utils xvfb xauth fonts-dejavu-core python3-openpyxl libxml2-utils
  xdg-utils libsecret-1-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

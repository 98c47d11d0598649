#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the demo need. Run as root.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins qt6-translations-l10n libemf2svg-dev libwmf-dev libexpat1-dev libjpeg-dev fonts-urw-base35
  fonts-liberation fonts-wqy-microhei fontconfig
  libsqlite3-dev sqlite3 libpq-dev postgresql
  poppler-utils xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs every Debian 12 package the build links, the tests call and the demo needs.
# Run as root; installs only what is missing, so a second run costs nothing.
set -euo pipefail
packages=(
  # compilers and the build; clang and its runtime build the fuzz targets; clang-format
  # checks the formatting of a change (scripts/check-house.sh)
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev clang-format
  # the link lines: Qt (with its translations, shipped beside the module), the metafile
  # converters (libemf2svg and libwmf, whose link lines name expat and jpeg), SQLite and
  # libpq; GoogleTest and Google Benchmark
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins qt6-translations-l10n
  libemf2svg-dev libwmf-dev libexpat1-dev libjpeg-dev
  libsqlite3-dev libpq-dev libgtest-dev libgmock-dev libbenchmark-dev libcups2-dev
  # spreadsheets (XLSX) written by the export
  libxlsxwriter-dev
  # fonts: URW base fonts for libwmf, Liberation and WenQuanYi for the reports
  fonts-urw-base35 fonts-liberation fonts-wqy-microhei fontconfig
  # programs the demo and the tests run: sqlite3 (demo database), pdfinfo/pdftotext/
  # pdftoppm (poppler-utils), the PostgreSQL server binaries, nm (binutils), runuser
  # (util-linux), xvfb-run for trying the preview without a screen, and /usr/bin/time
  # (time) for bench/side_by_side.sh, python3 to read exported spreadsheets back in tests
  sqlite3 poppler-utils postgresql binutils util-linux xvfb xauth time python3
  # a real CUPS queue for the print tests: the scheduler and its PDF printer
  cups printer-driver-cups-pdf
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

#!/usr/bin/env bash
# The main job: set everything up and print the demo transfer document (20240001, 17
# rows on three printed pages, or the document number given as the first argument).
# With a display the preview opens; without one the document goes to a PDF file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only what the demo runs: the host, which brings the module, the compiled transfer
# template and the font set-up; tests and benchmarks wait for scripts/test.sh.
scripts/build.sh velmo-host
db="$(scripts/demo-db.sh)"
export VELMO_DATABASE="$db"
if [ "$(id -u)" = 0 ] && [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$(mktemp -d)"
  chmod 700 "$XDG_RUNTIME_DIR"
fi
doc="${1:-20240001}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Printing transfer document $doc: the preview opens; close it to finish."
  exec build/velmo/velmo-host --doc "$doc"
fi
pdf="${VELMO_PDF:-$PWD/build/transfer-$doc.pdf}"
build/velmo/velmo-host --doc "$doc" --pdf "$pdf"
echo "No display: transfer document $doc written to $pdf ($(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}') pages)."

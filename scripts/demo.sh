#!/usr/bin/env bash
# The main job: set everything up and show the demo transfer document. Until the print
# path lands this dumps the shipped example template.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
scripts/demo-db.sh >/dev/null
example=build/examples/transfer_list.nqf
if [ -f "$example" ]; then
  build/tools/nqreport/nqreport template dump "$example"
else
  build/tools/nqreport/nqreport --help
fi

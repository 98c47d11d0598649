#!/usr/bin/env bash
# Installs what is needed, checks the house rules (scripts/check-house.sh: no Qt header in
# the engine outside engine/output/qt, the last commit's C++ files formatted), builds, runs
# every test, the engine's tests once more under AddressSanitizer and UBSan
# (scripts/sanitize.sh, into build-asan/) and then each fuzz target for a bounded time.
# FUZZ_SECONDS (default 120 per target) bounds the fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-house.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
# The server tests start their own PostgreSQL; here they must not be skipped.
export NQ_REQUIRE_POSTGRES=1
ctest --test-dir build --output-on-failure -j2
scripts/sanitize.sh
scripts/fuzz.sh "${FUZZ_SECONDS:-120}"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and AddressSanitizer into build-fuzz/ and
# runs each for the given number of seconds on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ -d fuzz ] || { echo "no fuzz targets"; exit 0; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNQ_BUILD_FUZZ=ON -DNQ_BUILD_TESTS=OFF -DNQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets
# Fontconfig keeps what it matched for the life of the process (reached through Qt's
# fonts when a metafile names one): the only leak forgiven, as in the sanitizer build.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
  # Seed pictures are generated, not kept in git.
  if [ "$name" = fuzz_picture ]; then build-fuzz/fuzz/make_picture_seeds "$corpus"; fi
  # Templates compiled by the normal build seed the template reader.
  [ "$name" = fuzz_template ] && cp -n build/examples/*.nqf "$corpus"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
done

#!/usr/bin/env bash
# Builds the test programs named (by default the engine's cheap ones and the designer's) with
# AddressSanitizer, LeakSanitizer and UBSan into build-asan/ and runs them through ctest.
# Undefined behaviour stops the program that meets it; scripts/lsan.supp forgives only
# fontconfig's own leak. `scripts/sanitize.sh all` builds and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=("$@")
[ ${#tests[@]} -gt 0 ] || tests=(test_core test_printer test_model test_build test_prepared test_designer test_designer_qt)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNQ_SANITIZE=ON \
  -DNQ_BUILD_BENCH=OFF >/dev/null
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
if [ "${tests[0]}" = all ]; then
  cmake --build build-asan
  ctest --test-dir build-asan --output-on-failure -j2
else
  cmake --build build-asan --target "${tests[@]}"
  pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
  ctest --test-dir build-asan --output-on-failure -j2 -R "$pattern"
fi

#!/usr/bin/env bash
# Builds TALLEX and XFERCLOK and runs the whole test suite: the normal build,
# then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the checking build of the unseen boxes, then a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/ensure-packages.sh test
jobs=$(nproc)

# The benchmark programs are built too, so that they keep up with the code.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLEX_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-san -DTALLEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-san -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure -j "$jobs"

# The checking build draws every message box that a run without a trace
# passes unseen, and stops when the screen after it would differ; the
# sameness cases run so (only TALLEX and loggen are built for it).
cmake -S . -B build-check -DTALLEX_CHECK_UNSEEN=ON -DTALLEX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-check -j "$jobs" --target tallex loggen
SAMENESS_UNTRACED=only bash tests/e2e/sameness.sh build-check .

if [ -f fuzz/CMakeLists.txt ] && command -v clang++ >/dev/null; then
  bash tools/fuzz.sh "${FUZZ_SECONDS:-60}"
fi

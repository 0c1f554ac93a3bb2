#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${E2D_TEST_BUILD_DIR:-build/debug}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DE2D_BUILD_TESTS=ON \
      -DE2D_SANITIZE="${E2D_SANITIZE:-address,undefined}" >/dev/null
cmake --build "$BUILD" --parallel "${E2D_JOBS:-$(nproc)}"
ctest --test-dir "$BUILD" --output-on-failure --parallel "${E2D_JOBS:-$(nproc)}" --timeout 300 "$@"

# Thread code once more under ThreadSanitizer: only the suites named
# test_*_threaded (tests under tests/<dir>/threaded/), built on their own.
if [ -z "${E2D_SANITIZE:-}" ]; then
  TSAN_BUILD=build/tsan
  cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DE2D_BUILD_TESTS=ON \
        -DE2D_SANITIZE=thread >/dev/null
  mapfile -t TSAN_TARGETS < <(cmake --build "$TSAN_BUILD" --target help | sed -n 's/^\(test_[A-Za-z0-9_]*_threaded\):.*/\1/p')
  cmake --build "$TSAN_BUILD" --parallel "${E2D_JOBS:-$(nproc)}" --target "${TSAN_TARGETS[@]}"
  ctest --test-dir "$TSAN_BUILD" --output-on-failure --parallel "${E2D_JOBS:-$(nproc)}" --timeout 300 -R Threaded
fi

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

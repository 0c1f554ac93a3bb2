#!/usr/bin/env bash
# Installs what is missing, builds the client (Release) and runs it headless on
# the bundled demo resources; the last frame is written to screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${E2D_DEMO_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DE2D_BUILD_TESTS=OFF -DE2D_SANITIZE=none >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target e2d-client
"$BUILD/app/e2d-client" --res res --screenshot screenshot.png "$@"

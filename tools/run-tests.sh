#!/usr/bin/env bash
# Installs what is missing, checks that every tracked C/C++ source is formatted
# as .clang-format says, builds Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors) and runs every test program
# whole through ctest; then builds the thread suites with ThreadSanitizer and
# runs them whole again. Stops at the first failing step.
#   E2D_TEST_BUILD_DIR  build folder (default build/debug)
#   E2D_TSAN_BUILD_DIR  ThreadSanitizer build folder (default build/tsan)
#   E2D_JOBS            parallel compile and test jobs (default: processors)
#   E2D_SANITIZE        sanitizers of the main build; when set, no TSan pass
#   E2D_WERROR          OFF turns warnings back into warnings
#   E2D_TEST_PER_CASE   OFF leaves out the per-case ctest entries (CI)
# Further arguments go to the main ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
JOBS=${E2D_JOBS:-$(nproc)}

if sources=$(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' 2>/dev/null) && [ -n "$sources" ]; then
  echo "$sources" | tr '\n' '\0' | xargs -0 clang-format --dry-run -Werror
else
  find app bench engine game tests tools -name '*.[ch]' -o -name '*.cc' -o -name '*.cpp' -o -name '*.hpp' |
    tr '\n' '\0' | xargs -0 clang-format --dry-run -Werror
fi

CONFIG=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DE2D_BUILD_TESTS=ON -DE2D_WERROR="${E2D_WERROR:-ON}")
if [ -n "${E2D_TEST_PER_CASE:-}" ]; then
  CONFIG+=(-DE2D_TEST_PER_CASE="$E2D_TEST_PER_CASE")
fi

BUILD=${E2D_TEST_BUILD_DIR:-build/debug}
cmake -S . -B "$BUILD" "${CONFIG[@]}" -DE2D_SANITIZE="${E2D_SANITIZE:-address,undefined}" >/dev/null
cmake --build "$BUILD" --parallel "$JOBS"
# One process per test program (or per shard of a long one): shared state
# that one test leaves behind for another shows up here.
ctest --test-dir "$BUILD" --output-on-failure --parallel "$JOBS" -L whole "$@"

# Thread code once more under ThreadSanitizer: the suites labelled threaded
# (tests under tests/<dir>/threaded/), the only ones a TSan build registers.
if [ -z "${E2D_SANITIZE:-}" ]; then
  TSAN_BUILD=${E2D_TSAN_BUILD_DIR:-build/tsan}
  cmake -S . -B "$TSAN_BUILD" "${CONFIG[@]}" -DE2D_SANITIZE=thread >/dev/null
  cmake --build "$TSAN_BUILD" --parallel "$JOBS" --target e2d_threaded_tests
  ctest --test-dir "$TSAN_BUILD" --output-on-failure --parallel "$JOBS" -L whole
fi

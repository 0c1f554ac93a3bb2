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
#   E2D_CCACHE          OFF builds without ccache even where it is installed
# Further arguments go to the main ctest run. Each step's time is printed at
# the end (also when a step fails).
# Steps that leave processors idle share them: the format check runs beside
# the configure step, and the ThreadSanitizer build beside the main test run
# (its output follows the test output). That build is a session of its own,
# so the scheduler shares the processors fairly between it and the tests;
# the tests leave gaps (programs starting, servers answering) that it fills.
# On two processors both together took 8:47 where one after the other took
# 11:02.
set -euo pipefail
cd "$(dirname "$0")/.."

STAGES=()
stage_start=$(date +%s)
run_start=$stage_start
# Closes the step that ran since the last call under the given name.
stage() {
  local now
  now=$(date +%s)
  STAGES+=("$(printf '%-28s %4d:%02d' "$1" $(((now - stage_start) / 60)) $(((now - stage_start) % 60)))")
  stage_start=$now
}
report() {
  local status=$1 now
  now=$(date +%s)
  echo "run-tests: time per step"
  for line in "${STAGES[@]}"; do echo "  $line"; done
  printf '  %-28s %4d:%02d%s\n' "all" $(((now - run_start) / 60)) $(((now - run_start) % 60)) \
    "$([ "$status" = 0 ] || echo " (failed, status $status)")"
}
# Background steps still running when the script ends (a failed step), and
# where they write their output until it is shown.
BACKGROUND=()
LOGS=$(mktemp -d)
finish() {
  local status=$?
  for pid in "${BACKGROUND[@]}"; do kill -- "$pid" 2>/dev/null || true; done
  rm -rf "$LOGS"
  report "$status"
}
trap finish EXIT

bash tools/install-deps.sh
stage "dependencies"
JOBS=${E2D_JOBS:-$(nproc)}

# The format check in batches, one per job, beside the configure step below.
format_check() {
  if sources=$(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' 2>/dev/null) && [ -n "$sources" ]; then
    echo "$sources" | tr '\n' '\0' | xargs -0 -P "$JOBS" -n 64 clang-format --dry-run -Werror
  else
    find app bench engine game tests tools -name '*.[ch]' -o -name '*.cc' -o -name '*.cpp' -o -name '*.hpp' |
      tr '\n' '\0' | xargs -0 -P "$JOBS" -n 64 clang-format --dry-run -Werror
  fi
}
format_check </dev/null >"$LOGS/format" 2>&1 &
format_pid=$!
BACKGROUND+=("$format_pid")

CONFIG=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DE2D_BUILD_TESTS=ON -DE2D_WERROR="${E2D_WERROR:-ON}")
if [ -n "${E2D_TEST_PER_CASE:-}" ]; then
  CONFIG+=(-DE2D_TEST_PER_CASE="$E2D_TEST_PER_CASE")
fi
# ccache where the machine has it (install-deps does not install it: on a new
# machine the cache is empty and would only cost). Depend mode takes the
# compiler's own dependency list instead of a second preprocessor pass, so a
# cold build costs what it did without; the base folder and the unhashed
# working folder let a fresh clone elsewhere hit what an earlier one stored.
if [ "${E2D_CCACHE:-ON}" != OFF ] && command -v ccache >/dev/null; then
  export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  CONFIG+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

BUILD=${E2D_TEST_BUILD_DIR:-build/debug}
cmake -S . -B "$BUILD" "${CONFIG[@]}" -DE2D_SANITIZE="${E2D_SANITIZE:-address,undefined}" >/dev/null
format_status=0
wait "$format_pid" || format_status=$?
cat "$LOGS/format"
[ "$format_status" = 0 ] || exit "$format_status"
stage "format check and configure"
cmake --build "$BUILD" --parallel "$JOBS"
stage "build ($(basename "$BUILD"))"

# Thread code once more under ThreadSanitizer: the suites labelled threaded
# (tests under tests/<dir>/threaded/), the only ones a TSan build registers.
# Built beside the main test run (see the top of this file).
if [ -z "${E2D_SANITIZE:-}" ]; then
  TSAN_BUILD=${E2D_TSAN_BUILD_DIR:-build/tsan}
  # In a process group of its own, so that a failed step ends all of it.
  setsid nice -n 19 bash -c 'cmake -S . -B "$1" "${@:3}" -DE2D_SANITIZE=thread >/dev/null &&
    cmake --build "$1" --parallel "$2" --target e2d_threaded_tests' \
    tsan-build "$TSAN_BUILD" "$JOBS" "${CONFIG[@]}" </dev/null >"$LOGS/tsan-build" 2>&1 &
  tsan_pid=$!
  BACKGROUND+=("-$tsan_pid")
fi

# One process per test program (or per shard of a long one): shared state
# that one test leaves behind for another shows up here.
ctest --test-dir "$BUILD" --output-on-failure --parallel "$JOBS" -L whole "$@"
stage "tests ($(basename "$BUILD"))"

if [ -z "${E2D_SANITIZE:-}" ]; then
  tsan_status=0
  wait "$tsan_pid" || tsan_status=$?
  cat "$LOGS/tsan-build"
  [ "$tsan_status" = 0 ] || exit "$tsan_status"
  stage "build ($(basename "$TSAN_BUILD")), rest"
  ctest --test-dir "$TSAN_BUILD" --output-on-failure --parallel "$JOBS" -L whole
  stage "tests ($(basename "$TSAN_BUILD"))"
fi

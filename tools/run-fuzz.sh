#!/usr/bin/env bash
# Builds every libFuzzer target with clang in its own build folder and runs
# each one for a bounded time, seeded with its committed corpus under
# tests/fuzz/corpus/<target>/ and given tests/fuzz/dict/<target>.dict when
# there is one. New inputs go to the build folder; copy the ones worth
# keeping into the committed corpus by hand.
#   E2D_FUZZ_SECONDS  time per target (default 60)
#   E2D_FUZZ_BUILD_DIR  build folder (default build/fuzz)
#   E2D_JOBS  parallel compile jobs
#   E2D_FUZZ_ONLY  space-separated target names (without fuzz_) to run alone
#   E2D_FUZZ_BUILD  "only" builds the targets without running them, "no" runs
#     the ones already built (several runs may then share one build folder)
#   E2D_FUZZ_LIMITS  set to 1 to hold every input to the readers' memory and
#     time bounds: inputs of any length up to 100 KB from the start, no
#     allocation of 256 MiB or more, and E2D_FUZZ_INPUT_TIMEOUT seconds per
#     input (default 6: the 2 s bound under the sanitizers' slowdown of about 3x)
# Warnings stop the CI build (GCC), not a fuzz run: clang's own are left on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${E2D_FUZZ_BUILD_DIR:-build/fuzz}
SECONDS_PER_TARGET=${E2D_FUZZ_SECONDS:-60}
build=${E2D_FUZZ_BUILD:-yes}
[[ $build != no ]] && CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DE2D_BUILD_TESTS=ON -DE2D_BUILD_FUZZ=ON -DE2D_SANITIZE=address,undefined -DE2D_WERROR=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -fsanitize-ignorelist=$PWD/tools/fuzz-ignorelist.txt" >/dev/null

status=0
for corpus in tests/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  if [[ -n ${E2D_FUZZ_ONLY:-} && " $E2D_FUZZ_ONLY " != *" $name "* ]]; then continue; fi
  [[ $build != no ]] && cmake --build "$BUILD" --parallel "${E2D_JOBS:-$(nproc)}" --target "fuzz_$name"
  [[ $build == only ]] && continue
  mkdir -p "$BUILD/corpus/$name" "$BUILD/crashes/$name"
  extra=(-max_len=4096)
  if [[ ${E2D_FUZZ_LIMITS:-0} == 1 ]]; then
    extra=(-max_len=102400 -len_control=0 -malloc_limit_mb=256 -timeout="${E2D_FUZZ_INPUT_TIMEOUT:-6}")
  elif [[ $name == image_default_cap ]]; then
    # At the engine's own limits no single allocation may pass 2 GiB.
    extra+=(-malloc_limit_mb=2048)
  fi
  # Tokens and record shapes byte mutation alone rarely builds.
  [[ -f tests/fuzz/dict/$name.dict ]] && extra+=(-dict="tests/fuzz/dict/$name.dict")
  echo "fuzz_$name: ${SECONDS_PER_TARGET}s"
  # Standard output is closed: the code under test logs every refusal.
  if ! "$BUILD/tests/fuzz/targets/fuzz_$name" -max_total_time="$SECONDS_PER_TARGET" \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$BUILD/crashes/$name/" "${extra[@]}" \
      "$BUILD/corpus/$name" "$corpus"; then
    echo "fuzz_$name: failed, inputs in $BUILD/crashes/$name/" >&2
    status=1
  fi
done
exit $status

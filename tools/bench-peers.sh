#!/usr/bin/env bash
# Moving-sprites frame times of the engine beside its floor and its peers,
# from one run on this machine: the engine, the raw GL ES 2 floor (one vertex
# buffer, one draw, the same texture) and the SDL2 renderer from bench_sprites,
# LÖVE 11 from bench/sprites/peer-scene under xvfb-run, once drawing each
# sprite and once through a SpriteBatch. Every program runs every scene in a
# fresh process, twice: with the allocator's default policy and with
#   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824
# (the software GL driver's big per-frame blocks stay on the heap instead of
# being mapped and unmapped each frame). Prints one table per heap: median
# frame ms for each, the engine's ns per sprite and its ratios to the floor
# and to the better of each peer's two heaps. Needs a Release bench build:
#   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DE2D_SANITIZE=none -DE2D_BUILD_BENCH=ON
#   cmake --build build-bench --target bench_sprites
# and the benchmark-only packages (tools/install-deps.sh --bench).
# Usage: tools/bench-peers.sh [-r ROUNDS] [BUILD_DIR [N/SIDE ...]]
#   BUILD_DIR  default build-bench
#   N/SIDE     the scenes to run (N sprites, SIDE 26 for 26 x 37 or 2 for
#              2 x 2), e.g. 50000/2 0/26; default all seven
#   -r ROUNDS  run every program ROUNDS times in turn (default 1); each
#              figure is the median over the rounds
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=1
while getopts "r:" option; do
  case "$option" in
  r) rounds="$OPTARG" ;;
  *) echo "usage: tools/bench-peers.sh [-r ROUNDS] [BUILD_DIR [N/SIDE ...]]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ "$rounds" =~ ^[1-9][0-9]?$ ]] || { echo "bench-peers: ROUNDS must be 1..99" >&2; exit 2; }
build="${1:-build-bench}"
[ $# -gt 0 ] && shift
cases="${*:-0/26 1/26 10000/26 50000/26 1/2 10000/2 50000/2}"
for c in $cases; do
  [[ "$c" =~ ^[0-9]{1,6}/(26|2)$ ]] || { echo "bench-peers: scene '$c' is not N/26 or N/2" >&2; exit 2; }
done
bin="$build/bench/bench_sprites"
[ -x "$bin" ] || { echo "bench-peers: $bin is missing (build the bench_sprites target)" >&2; exit 1; }
tuned="glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

echo "machine: $(nproc) cores, $(uptime | sed 's/.*load average/load average/')"
have_love=1
if ! command -v love >/dev/null || ! command -v xvfb-run >/dev/null; then
  echo "bench-peers: love or xvfb-run is missing; the LÖVE columns stay empty" >&2
  have_love=0
fi
# One line "program heap N/SIDE frame_ms" per case into $out/times.
run_bench() { # program heap case
  local program=$1 heap=$2 c=$3 env=()
  [ "$heap" = tuned ] && env=(env "GLIBC_TUNABLES=$tuned")
  local line
  line="$(SDL_VIDEODRIVER=offscreen "${env[@]}" "$bin" --benchmark_filter="BM_$program/${c}/" \
    --benchmark_format=json 2>>"$out/log" | python3 -c '
import json, sys
for b in json.load(sys.stdin).get("benchmarks", []):
    if "frame_ms" in b:
        print(b["frame_ms"])' 2>>"$out/log" || true)"
  [ -n "$line" ] && echo "$program $heap $c $line" >>"$out/times"
  return 0
}
for round in $(seq "$rounds"); do
  for heap in default tuned; do
    for c in $cases; do
      for program in Engine Floor SDL2; do
        run_bench "$program" "$heap" "$c"
      done
    done
    if [ "$have_love" = 1 ]; then
      # One virtual X server per heap; a fresh LÖVE process per scene.
      tunables=""
      [ "$heap" = tuned ] && tunables="$tuned"
      xvfb-run -a -s "-screen 0 800x600x24" env BENCH_TUNABLES="$tunables" bash -c '
        for c in '"$cases"'; do
          n="${c%/*}"; side="${c#*/}"
          for mode in LOVE LOVEbatch; do
            arg=""; [ "$mode" = LOVEbatch ] && arg=batch
            if [ -n "$BENCH_TUNABLES" ]; then
              line="$(GLIBC_TUNABLES="$BENCH_TUNABLES" timeout 300 love bench/sprites/peer-scene "$n" "$side" $arg 2>/dev/null | grep "^frame_ms=" || true)"
            else
              line="$(timeout 300 love bench/sprites/peer-scene "$n" "$side" $arg 2>/dev/null | grep "^frame_ms=" || true)"
            fi
            ms="${line#frame_ms=}"; ms="${ms%% *}"
            [ -n "$line" ] && echo "$mode '"$heap"' $c $ms"
          done
        done' >>"$out/times" || true
    fi
  done
done
echo "machine after: $(uptime | sed 's/.*load average/load average/')"

python3 - "$out/times" "$rounds" $cases <<'PY'
import collections, statistics, sys
path, rounds, cases = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
runs = collections.defaultdict(list)
try:
    for line in open(path):
        program, heap, case, ms = line.split()
        runs[(program, heap, case)].append(float(ms))
except OSError:
    pass
def med(program, heap, case):
    values = runs.get((program, heap, case))
    return statistics.median(values) if values else None
def best(program, case):
    values = [v for v in (med(program, h, case) for h in ("default", "tuned")) if v is not None]
    return min(values) if values else None
def ms(v): return f"{v:9.3f}" if v is not None else "        -"
def ratio(a, b): return f"{a / b:6.2f}" if a is not None and b else "     -"
programs = ["Engine", "Floor", "SDL2", "LOVE", "LOVEbatch"]
print(f"frame ms, medians of {rounds} round(s); ratios: engine / floor of the same heap, engine / the peer's better heap")
for heap in ("default", "tuned"):
    print()
    print(f"heap: {heap}")
    print(f"{'N/side':>9} | " + " ".join(f"{p:>9}" for p in programs) + f" | {'eng ns/sp':>9} | {'e/floor':>7} {'e/SDL2':>6} {'e/LOVE':>6} {'e/LOVEb':>7}")
    for c in cases:
        n = int(c.split("/")[0])
        e = med("Engine", heap, c)
        row = " ".join(ms(med(p, heap, c)) for p in programs)
        nsp = f"{e * 1e6 / n:9.0f}" if e is not None and n > 0 else "        -"
        print(f"{c:>9} | {row} | {nsp} | {ratio(e, med('Floor', heap, c)):>7} {ratio(e, best('SDL2', c))} "
              f"{ratio(e, best('LOVE', c))} {ratio(e, best('LOVEbatch', c)):>7}")
PY

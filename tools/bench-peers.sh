#!/usr/bin/env bash
# Moving-sprites frame times of the engine beside its two peers, from one run
# on this machine: the engine and the SDL2 renderer from bench_sprites (each in
# its own process), LÖVE 11 from bench/sprites/peer-scene under xvfb-run.
# Prints one table: median frame ms and ns per sprite for each, and the
# engine's ratios to the peers. Needs a Release bench build:
#   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DE2D_SANITIZE=none -DE2D_BUILD_BENCH=ON
#   cmake --build build-bench --target bench_sprites
# and the benchmark-only packages (tools/install-deps.sh --bench).
# Usage: tools/bench-peers.sh [-r ROUNDS] [BUILD_DIR [N/SIDE ...]]
#   BUILD_DIR  default build-bench
#   N/SIDE     the scenes to run (N sprites, SIDE 26 for 26 x 37 or 2 for
#              2 x 2), e.g. 50000/2 0/26; default all seven
#   -r ROUNDS  run the three peers ROUNDS times in turn (default 1); each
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
filter="($(echo "$cases" | tr ' ' '|'))/"
bin="$build/bench/bench_sprites"
[ -x "$bin" ] || { echo "bench-peers: $bin is missing (build the bench_sprites target)" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

echo "machine: $(nproc) cores, $(uptime | sed 's/.*load average/load average/')"
have_love=1
if ! command -v love >/dev/null || ! command -v xvfb-run >/dev/null; then
  echo "bench-peers: love or xvfb-run is missing; the LÖVE column stays empty" >&2
  have_love=0
fi
for round in $(seq "$rounds"); do
  "$bin" --benchmark_filter="BM_Engine/$filter" --benchmark_format=json >"$out/engine.$round.json" \
    2>"$out/engine.$round.log"
  SDL_VIDEODRIVER=offscreen "$bin" --benchmark_filter="BM_SDL2/$filter" --benchmark_format=json \
    >"$out/sdl2.$round.json" 2>"$out/sdl2.$round.log" || echo "bench-peers: the SDL2 cases failed (see the table)" >&2
  : >"$out/love.$round.txt"
  if [ "$have_love" = 1 ]; then
    # One virtual X server for every case.
    xvfb-run -a -s "-screen 0 800x600x24" bash -c '
      for c in '"$cases"'; do
        n="${c%/*}"; side="${c#*/}"
        line="$(timeout 300 love bench/sprites/peer-scene "$n" "$side" 2>/dev/null | grep "^frame_ms=" || true)"
        echo "$n/$side $line"
      done' >"$out/love.$round.txt" || true
  fi
done
echo "machine after: $(uptime | sed 's/.*load average/load average/')"

python3 - "$out" "$rounds" $cases <<'PY'
import json, os, statistics, sys
out, rounds, cases = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def load(name):
    times = {}
    try:
        data = json.load(open(os.path.join(out, name)))
    except (OSError, ValueError):
        return times
    for b in data.get("benchmarks", []):
        if "frame_ms" not in b:
            continue
        key = "/".join(b["name"].split("/")[1:3])
        times[key] = b["frame_ms"]
    return times
def load_love(name):
    times = {}
    for line in open(os.path.join(out, name)):
        parts = line.split()
        if len(parts) >= 2 and parts[1].startswith("frame_ms="):
            times[parts[0]] = float(parts[1].split("=")[1])
    return times
def median(runs, case):
    values = [r[case] for r in runs if case in r]
    return statistics.median(values) if values else None
engine = [load(f"engine.{r}.json") for r in range(1, rounds + 1)]
sdl2 = [load(f"sdl2.{r}.json") for r in range(1, rounds + 1)]
love = [load_love(f"love.{r}.txt") for r in range(1, rounds + 1)]
def ms(v): return f"{v:9.3f}" if v is not None else "        -"
def ns(v, n): return f"{v * 1e6 / n:9.0f}" if v is not None and n > 0 else "        -"
def ratio(a, b): return f"{a / b:6.2f}" if a is not None and b else "     -"
if rounds > 1:
    print(f"medians of {rounds} rounds")
print(f"{'N/side':>10} | {'engine ms':>9} {'SDL2 ms':>9} {'LOVE ms':>9} | {'eng ns/sp':>9} {'SDL2 ns':>9} {'LOVE ns':>9} | {'e/SDL2':>6} {'e/LOVE':>6}")
for c in cases:
    n = int(c.split("/")[0])
    e, s, l = median(engine, c), median(sdl2, c), median(love, c)
    print(f"{c:>10} | {ms(e)} {ms(s)} {ms(l)} | {ns(e, n)} {ns(s, n)} {ns(l, n)} | {ratio(e, s)} {ratio(e, l)}")
PY

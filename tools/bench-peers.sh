#!/usr/bin/env bash
# Moving-sprites frame times of the engine beside its floor and its peers,
# from one run on this machine: the engine, the raw GL ES 2 floor (one vertex
# buffer, one draw, the same texture) and the SDL2 renderer from bench_sprites,
# LÖVE 11 from bench/sprites/peer-scene under xvfb-run, once drawing each
# sprite and once through a SpriteBatch. Every program runs every scene under
# every motion ("fall": gravity, the sprites crowd the bottom of the frame;
# "drift": constant speeds, the sprites stay spread over the frame; the same
# starts and speeds for every program) in a fresh process, twice: with the
# allocator's default policy and with
#   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824
# (the software GL driver's big per-frame blocks stay on the heap instead of
# being mapped and unmapped each frame). Prints the load average before and
# after, one table per motion and heap: median frame ms for each program, the
# engine's ns per sprite and its ratios to the floor of the same heap and to
# the better of each peer's two heaps; then, for every scene and every other
# program, where the engine stands in each motion (each program at its better
# heap; a ratio below 0.95 leads, above 1.05 is behind, 0.95-1.05 is level)
# and whether that holds in every motion run. Needs a Release bench build:
#   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DE2D_SANITIZE=none -DE2D_BUILD_BENCH=ON
#   cmake --build build-bench --target bench_sprites
# and the benchmark-only packages (tools/install-deps.sh --bench). Pin it to
# cores of its own for steady figures, e.g. taskset -c 6,7 tools/bench-peers.sh.
# Usage: tools/bench-peers.sh [-r ROUNDS] [-m MOTIONS] [BUILD_DIR [N/SIDE ...]]
#   BUILD_DIR  default build-bench
#   N/SIDE     the scenes to run (N sprites, SIDE 26 for 26 x 37 or 2 for
#              2 x 2), e.g. 50000/2 0/26; default all seven
#   -r ROUNDS  run every program ROUNDS times in turn (default 1); each
#              figure is the median over the rounds
#   -m MOTIONS the motions to run, comma-separated: fall, drift (default
#              fall,drift)
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: tools/bench-peers.sh [-r ROUNDS] [-m MOTIONS] [BUILD_DIR [N/SIDE ...]]"
rounds=1
motions="fall drift"
while getopts "r:m:" option; do
  case "$option" in
  r) rounds="$OPTARG" ;;
  m) motions="${OPTARG//,/ }" ;;
  *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ "$rounds" =~ ^[1-9][0-9]?$ ]] || { echo "bench-peers: ROUNDS must be 1..99" >&2; exit 2; }
[ -n "${motions// /}" ] || { echo "bench-peers: no motion named" >&2; exit 2; }
for motion in $motions; do
  [[ "$motion" =~ ^(fall|drift)$ ]] || { echo "bench-peers: motion '$motion' is not fall or drift" >&2; exit 2; }
done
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

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "build: $(git rev-parse --short HEAD 2>/dev/null || echo '?') in $build; rounds: $rounds; motions: $motions"
echo "machine: $(nproc) cores (this run may use: $(taskset -pc $$ 2>/dev/null | sed 's/.*: //' || echo all)), load average before: $(load)"
have_love=1
if ! command -v love >/dev/null || ! command -v xvfb-run >/dev/null; then
  echo "bench-peers: love or xvfb-run is missing; the LÖVE columns stay empty" >&2
  have_love=0
fi
# One line "program heap motion N/SIDE frame_ms" per case into $out/times.
run_bench() { # program heap motion case
  local program=$1 heap=$2 motion=$3 c=$4 env=()
  [ "$heap" = tuned ] && env=(env "GLIBC_TUNABLES=$tuned")
  local line
  line="$(SDL_VIDEODRIVER=offscreen "${env[@]}" "$bin" --benchmark_filter="^BM_$program/$motion/${c}/" \
    --benchmark_format=json 2>>"$out/log" | python3 -c '
import json, sys
for b in json.load(sys.stdin).get("benchmarks", []):
    if "frame_ms" in b:
        print(b["frame_ms"])' 2>>"$out/log" || true)"
  [ -n "$line" ] && echo "$program $heap $motion $c $line" >>"$out/times"
  return 0
}
for round in $(seq "$rounds"); do
  for heap in default tuned; do
    for c in $cases; do
      for motion in $motions; do
        for program in Engine Floor SDL2; do
          run_bench "$program" "$heap" "$motion" "$c"
        done
      done
    done
    if [ "$have_love" = 1 ]; then
      # One virtual X server per heap; a fresh LÖVE process per scene.
      tunables=""
      [ "$heap" = tuned ] && tunables="$tuned"
      xvfb-run -a -s "-screen 0 800x600x24" env BENCH_TUNABLES="$tunables" bash -c '
        for c in '"$cases"'; do
          n="${c%/*}"; side="${c#*/}"
          for motion in '"$motions"'; do
            for mode in LOVE LOVEbatch; do
              arg=""; [ "$mode" = LOVEbatch ] && arg=batch
              if [ -n "$BENCH_TUNABLES" ]; then
                line="$(GLIBC_TUNABLES="$BENCH_TUNABLES" timeout 300 love bench/sprites/peer-scene "$n" "$side" $arg "$motion" 2>/dev/null | grep "^frame_ms=" || true)"
              else
                line="$(timeout 300 love bench/sprites/peer-scene "$n" "$side" $arg "$motion" 2>/dev/null | grep "^frame_ms=" || true)"
              fi
              ms="${line#frame_ms=}"; ms="${ms%% *}"
              [ -n "$line" ] && echo "$mode '"$heap"' $motion $c $ms"
            done
          done
        done' >>"$out/times" || true
    fi
  done
  [ "$round" -lt "$rounds" ] && echo "load average after round $round: $(load)"
done
echo "load average after: $(load)"

python3 - "$out/times" "$rounds" "$motions" $cases <<'PY'
import collections, statistics, sys
path, rounds, motions, cases = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4:]
runs = collections.defaultdict(list)
try:
    for line in open(path):
        program, heap, motion, case, ms = line.split()
        runs[(program, heap, motion, case)].append(float(ms))
except OSError:
    pass
def med(program, heap, motion, case):
    values = runs.get((program, heap, motion, case))
    return statistics.median(values) if values else None
def best(program, motion, case):
    values = [v for v in (med(program, h, motion, case) for h in ("default", "tuned")) if v is not None]
    return min(values) if values else None
def ms(v): return f"{v:9.3f}" if v is not None else "        -"
def ratio(a, b): return f"{a / b:6.2f}" if a is not None and b else "     -"
programs = ["Engine", "Floor", "SDL2", "LOVE", "LOVEbatch"]
print(f"frame ms, medians of {rounds} round(s); ratios: engine / floor of the same heap, engine / the peer's better heap")
for motion in motions:
    for heap in ("default", "tuned"):
        print()
        print(f"motion: {motion}, heap: {heap}")
        print(f"{'N/side':>9} | " + " ".join(f"{p:>9}" for p in programs) +
              f" | {'eng ns/sp':>9} | {'e/floor':>7} {'e/SDL2':>6} {'e/LOVE':>6} {'e/LOVEb':>7}")
        for c in cases:
            n = int(c.split("/")[0])
            e = med("Engine", heap, motion, c)
            row = " ".join(ms(med(p, heap, motion, c)) for p in programs)
            nsp = f"{e * 1e6 / n:9.0f}" if e is not None and n > 0 else "        -"
            print(f"{c:>9} | {row} | {nsp} | {ratio(e, med('Floor', heap, motion, c)):>7} "
                  f"{ratio(e, best('SDL2', motion, c))} {ratio(e, best('LOVE', motion, c))} "
                  f"{ratio(e, best('LOVEbatch', motion, c)):>7}")

def stand(r):
    r = round(r, 2)
    return "leads" if r < 0.95 else "behind" if r > 1.05 else "level"
print()
print("where the engine stands: engine / program, each at its better heap; below 0.95 leads, above 1.05 behind, "
      "0.95-1.05 level")
print(f"{'N/side':>9} | {'vs':<9} | " + " ".join(f"{m:>6}" for m in motions) + " | in every motion")
for c in cases:
    for p in programs[1:]:
        ratios = [(m, best("Engine", m, c), best(p, m, c)) for m in motions]
        if all(e is None or q is None for _, e, q in ratios):
            continue
        cells = " ".join(ratio(e, q) for _, e, q in ratios)
        stands = [stand(e / q) if e is not None and q else None for _, e, q in ratios]
        if None in stands:
            verdict = "incomplete"
        elif len(set(stands)) == 1:
            verdict = stands[0]
        else:
            verdict = "differs: " + ", ".join(f"{s} in {m}" for s, (m, _, _) in zip(stands, ratios))
        print(f"{c:>9} | {p:<9} | {cells} | {verdict}")
PY

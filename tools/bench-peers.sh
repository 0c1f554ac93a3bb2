#!/usr/bin/env bash
# Moving-sprites frame times of the engine beside its two peers, from one run
# on this machine: the engine and the SDL2 renderer from bench_sprites (each in
# its own process), LÖVE 11 from bench/sprites/peer-scene under xvfb-run.
# Prints one table: median frame ms and ns per sprite for each, and the
# engine's ratios to the peers. Needs a Release bench build:
#   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DE2D_SANITIZE=none -DE2D_BUILD_BENCH=ON
#   cmake --build build-bench --target bench_sprites
# and the benchmark-only packages (tools/install-deps.sh --bench).
# Usage: tools/bench-peers.sh [BUILD_DIR]   (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-bench}"
bin="$build/bench/bench_sprites"
[ -x "$bin" ] || { echo "bench-peers: $bin is missing (build the bench_sprites target)" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

echo "machine: $(nproc) cores, $(uptime | sed 's/.*load average/load average/')"
"$bin" --benchmark_filter='BM_Engine' --benchmark_format=json >"$out/engine.json" 2>"$out/engine.log"
SDL_VIDEODRIVER=offscreen "$bin" --benchmark_filter='BM_SDL2' --benchmark_format=json >"$out/sdl2.json" \
  2>"$out/sdl2.log" || echo "bench-peers: the SDL2 cases failed (see the table)" >&2

cases="0/26 1/26 10000/26 50000/26 1/2 10000/2 50000/2"
if command -v love >/dev/null && command -v xvfb-run >/dev/null; then
  # One virtual X server for every case.
  xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    for c in '"$cases"'; do
      n="${c%/*}"; side="${c#*/}"
      line="$(timeout 300 love bench/sprites/peer-scene "$n" "$side" 2>/dev/null | grep "^frame_ms=" || true)"
      echo "$n/$side $line"
    done' >"$out/love.txt" || true
else
  echo "bench-peers: love or xvfb-run is missing; the LÖVE column stays empty" >&2
  : >"$out/love.txt"
fi
echo "machine after: $(uptime | sed 's/.*load average/load average/')"

python3 - "$out" $cases <<'PY'
import json, sys, os
out, cases = sys.argv[1], sys.argv[2:]
def load(name, prefix):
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
engine, sdl2 = load("engine.json", "BM_Engine"), load("sdl2.json", "BM_SDL2")
love = {}
for line in open(os.path.join(out, "love.txt")):
    parts = line.split()
    if len(parts) >= 2 and parts[1].startswith("frame_ms="):
        love[parts[0]] = float(parts[1].split("=")[1])
def ms(v): return f"{v:9.3f}" if v is not None else "        -"
def ns(v, n): return f"{v * 1e6 / n:9.0f}" if v is not None and n > 0 else "        -"
def ratio(a, b): return f"{a / b:6.2f}" if a is not None and b else "     -"
print(f"{'N/side':>10} | {'engine ms':>9} {'SDL2 ms':>9} {'LOVE ms':>9} | {'eng ns/sp':>9} {'SDL2 ns':>9} {'LOVE ns':>9} | {'e/SDL2':>6} {'e/LOVE':>6}")
for c in cases:
    n = int(c.split("/")[0])
    e, s, l = engine.get(c), sdl2.get(c), love.get(c)
    print(f"{c:>10} | {ms(e)} {ms(s)} {ms(l)} | {ns(e, n)} {ns(s, n)} {ns(l, n)} | {ratio(e, s)} {ratio(e, l)}")
PY

#!/usr/bin/env bash
# Plays the demo game: installs what is missing, builds the client and the
# demo server (Release), starts the server on a free loopback port, runs the
# client headless for 300 frames or the --frames given (in a window with
# --window: until it is closed, or for the --frames given), writes
# demo-login.png (frame 30, when the run gets there) and demo-world.png, stops
# the server and prints one line of summary. Arguments go to the client
# (e2d-client --help); the client runs in the folder the script was started
# from, so relative paths in them, and in the variables below, are taken from
# there.
#   E2D_DEMO_BUILD_DIR  build folder (default: build/release in the repository)
#   E2D_DEMO_OUT        folder of the screenshots and logs (default: the repository's top folder)
#   E2D_DEMO_NO_BUILD   1: use the build folder as it is (no package check, no
#                       configure, no build)
#   E2D_JOBS            parallel compile jobs of the build (default: processors)
#   E2D_DEMO_MONSTERS   monsters on the map, 1..2000 (default 8; the server
#                       sends them in as many frames as the client's frame
#                       bound asks for; past 2,000 the demo no longer keeps
#                       60 frames a second)
#   E2D_DEMO_STATS      1: the world logs what it draws and hides every 50 frames
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
top=$PWD
# A path as the user meant it: relative ones from the folder they ran in.
from_caller() {
  case "$1" in
    /*) printf '%s' "$1" ;;
    *) printf '%s/%s' "$caller" "$1" ;;
  esac
}
BUILD=$top/build/release
[ -z "${E2D_DEMO_BUILD_DIR:-}" ] || BUILD=$(from_caller "$E2D_DEMO_BUILD_DIR")
OUT=$top
[ -z "${E2D_DEMO_OUT:-}" ] || OUT=$(from_caller "$E2D_DEMO_OUT")

usage() {
  cat <<'EOF'
usage: tools/run-demo.sh [CLIENT ARGUMENTS...]
Plays the demo game: installs what is missing, builds the client and the demo
server (Release), starts the server on a free loopback port, runs the client
headless for 300 frames, writes demo-login.png (frame 30, when the run gets
there) and demo-world.png (the last frame), stops the server and prints one
line of summary. Exit status: the client's (e2d-client --help lists them), 1
when a script error was logged, 2 when E2D_DEMO_MONSTERS is not a count from 1
to 2000 or E2D_JOBS not a whole number from 1 (nothing is built or started
then).
  --frames N          run N frames instead of 300
  --window            draw in a window until it is closed, or for the --frames
                      given (needs a display; without one, run under a virtual
                      X server: xvfb-run -a tools/run-demo.sh --window)
  --help, -h          this text (nothing is built or started)
  other arguments     go to the client (e2d-client --help)
Environment:
  E2D_DEMO_BUILD_DIR  build folder (default: build/release in the repository)
  E2D_DEMO_OUT        folder of the screenshots and logs (default: the repository's top folder)
  E2D_DEMO_NO_BUILD   1: use the build folder as it is (no package check, no
                      configure, no build)
  E2D_JOBS            parallel compile jobs of the build (default: every
                      processor; fewer leave the machine usable meanwhile)
  E2D_DEMO_MONSTERS   monsters on the map, 1..2000 (default 8)
  E2D_DEMO_STATS      1: the world logs every 50 frames how many monsters are in
                      view, drawn and with a bar, hidden away and shown again
Relative paths, in the arguments and in these variables, are taken from the
folder the script is run from.
EOF
}
# The frame count and the window, as the client will read them (the last
# --frames given counts).
frames_given=
window=0
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[$i]}" in
    --help | -h)
      usage
      exit 0
      ;;
    --window) window=1 ;;
    --frames) frames_given=${args[$((i + 1))]:-} ;;
  esac
done
monsters=${E2D_DEMO_MONSTERS:-8}
if ! [[ "$monsters" =~ ^[0-9]{1,6}$ ]] || [ "$monsters" -lt 1 ] || [ "$monsters" -gt 2000 ]; then
  echo "run-demo: E2D_DEMO_MONSTERS=$monsters: the demo map holds 1..2000 monsters (past 2,000 the demo no" \
    "longer keeps 60 frames a second)" >&2
  exit 2
fi
jobs=${E2D_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[0-9]{1,4}$ ]] || [ "$jobs" -lt 1 ]; then
  printf 'run-demo: E2D_JOBS=%q: the compile jobs are a whole number from 1\n' "$jobs" >&2
  exit 2
fi
# Headless, 300 frames unless a count is given; a window without a count runs
# until it is closed. The login screen is kept when the run can get to frame
# 30 (a window closed sooner is told so by the client, and that is no error).
client_args=()
login_shot=1
if [ -z "$frames_given" ]; then
  [ "$window" = 1 ] || client_args+=(--frames 300)
elif ! [[ "$frames_given" =~ ^[0-9]{1,9}$ ]] || [ "$frames_given" -lt 30 ]; then
  login_shot=0
fi
[ "$login_shot" = 0 ] || client_args+=(--shot 30:"$OUT/demo-login.png")
# The server outlives any run a person watches; a window left open for longer
# loses it (the game says so).
lifetime=300
[ "$window" = 0 ] || lifetime=3600
if [ "${E2D_DEMO_NO_BUILD:-0}" != 1 ]; then
  bash tools/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DE2D_BUILD_TESTS=OFF -DE2D_SANITIZE=none >/dev/null
  cmake --build "$BUILD" --parallel "$jobs" --target e2d-client e2d-demo-server demo_resources
fi
mkdir -p "$OUT"
work=$(mktemp -d /tmp/e2d-demo-XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$BUILD/tools/demo-server/e2d-demo-server" --port-file "$work/port" --monsters "$monsters" \
  --lifetime-s "$lifetime" >"$OUT/demo-server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run-demo: the demo server did not start:" >&2; cat "$OUT/demo-server.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/port" ] || { echo "run-demo: the demo server wrote no port" >&2; exit 1; }
port=$(cat "$work/port")

# Sound goes to the output OpenAL finds; a machine without a sound card or a
# sound server gets OpenAL's silent driver.
if [ -z "${ALSOFT_DRIVERS:-}" ] && ! ls /dev/snd/pcmC* >/dev/null 2>&1 && [ -z "${PULSE_SERVER:-}" ] &&
  [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
  export ALSOFT_DRIVERS=null
fi
status=0
(cd "$caller" && E2D_DEMO_PORT=$port exec "$BUILD/app/e2d-client" --res "$BUILD/demo-res" "${client_args[@]}" \
  --screenshot "$OUT/demo-world.png" "$@") >"$OUT/demo-client.log" 2>&1 || status=$?

kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
server_pid=

frames=$(sed -n 's/^e2d-client: \([0-9]*\) frame(s), mean \([0-9.]*\) ms.*/\1 frames, mean frame \2 ms/p' "$OUT/demo-client.log")
packets=$(sed -n 's/^demo-server: packets in \([0-9]*\) out \([0-9]*\).*/server packets in \1 out \2/p' "$OUT/demo-server.log")
# Script errors: the ones the demo's error handler printed, the ones the
# script engine logged that the handler did not see (the same error logged
# by both counts once), and scripts that could not be loaded.
errors=$(awk '
  /LUA ERROR: / { m = $0; sub(/.*LUA ERROR: /, "", m); seen[m] = 1; n++; next }
  /^LuaStack: script error/ { m = $0; sub(/^LuaStack: script error[^:]*: /, "", m); if (!(m in seen)) n++; next }
  /^LuaStack: cannot load / { n++ }
  END { print n + 0 }' "$OUT/demo-client.log")
# The screenshots the client says it wrote, and no others.
shots=
while IFS= read -r shot; do
  shots+="$(from_caller "$shot") "
done < <(sed -n -e 's/^e2d-client: frame [0-9]*, screenshot \(.*\)$/\1/p' \
  -e 's/^e2d-client: [0-9]* frame(s), .* screenshot \(.*\) ([0-9]*x[0-9]*)$/\1/p' "$OUT/demo-client.log")
shots=${shots% }
if [ "$status" != 0 ]; then
  cat "$OUT/demo-client.log" >&2
fi
if [ -n "$shots" ]; then
  shots="screenshots $shots"
else
  shots="no screenshots written"
fi
echo "demo: ${frames:-no frames}, ${packets:-no packets}, script errors $errors, $shots (logs: $OUT/demo-client.log $OUT/demo-server.log)"
if [ "$status" = 0 ] && [ "$errors" != 0 ]; then
  status=1
fi
exit "$status"

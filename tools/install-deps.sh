#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and
# the demo need. Does nothing when all of them are present. With --bench it
# also installs the benchmark-only peers (tools/bench-peers.sh); CI never
# passes it.
# This is the only place in the project that knows package names.
set -euo pipefail

PACKAGES=(
  # toolchain, and the formatter the test command checks the sources with
  build-essential cmake ninja-build pkg-config git clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libglm-dev
  # GL: EGL + GLES 2 from Mesa (llvmpipe draws headless), SDL2 and GLFW for a window
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libglfw3-dev
  # a virtual X server for the window tests, and Xlib to send it input
  xvfb xauth libx11-dev
  # images and compressed data
  libpng-dev zlib1g-dev libjpeg62-turbo-dev libminizip-dev
  # hashing, tables, XML
  libxxhash-dev uthash-dev libtinyxml2-dev librapidxml-dev
  # JSON (skeleton files)
  rapidjson-dev
  # binary studio layouts and language files (schema compiled at build time)
  flatbuffers-compiler libflatbuffers-dev
  # polygon offsetting and clipping (automatic sprite polygons)
  libpolyclipping-dev
  # scripts; the script binding generator reads the headers with libclang
  libluajit-5.1-dev libtolua++5.1-dev python3-clang-14 libclang-14-dev
  # the scripts' socket library: C openers (static) and its script modules
  lua-socket-dev lua-socket
  # game connection and protocol
  libasio-dev protobuf-compiler libprotobuf-dev
  # HTTP client and downloader (OpenSSL flavour, verifies peers with the system CAs)
  libcurl4-openssl-dev ca-certificates libssl-dev
  # WebSocket client and the scripts' key-value store
  libwebsockets-dev libsqlite3-dev
  # audio: OpenAL Soft for playback, libsndfile for decoding; ALSA, the output OpenAL Soft plays
  # through here (the client quiets its lines, and a test gives it no device)
  libopenal-dev libsndfile1-dev libasound2
  # video: demuxing, decoding, picture conversion and resampling
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  # fuzzing (tools/run-fuzz.sh): clang with libFuzzer
  clang libclang-rt-14-dev
  # text: font lookup, glyph rasterising (system fonts and TrueType labels), a default sans font
  libfontconfig-dev libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  # web view: a browser engine that renders pages off screen into shared-memory frames (in its
  # host program), GLib, which the game reads file URLs with, and libsoup, whose public-suffix
  # list the host tells sites apart by
  libwpewebkit-1.1-dev libwpebackend-fdo-1.0-dev libwayland-dev libglib2.0-dev libsoup-3.0-dev
)

# Peers the moving-sprites benchmark compares against: never linked into the
# engine, the game or the tests (its SDL2 peer uses the main list's SDL2).
BENCH_PACKAGES=(love)
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=("${BENCH_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

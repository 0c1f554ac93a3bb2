# Third-party libraries, all from Debian packages (tools/install-deps.sh).
# Each becomes an imported target named e2d::<name> that modules link.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(E2D_EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(E2D_GLES REQUIRED IMPORTED_TARGET glesv2)
add_library(e2d::gl INTERFACE IMPORTED)
target_link_libraries(e2d::gl INTERFACE PkgConfig::E2D_EGL PkgConfig::E2D_GLES)

find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
# libjpeg (libjpeg-turbo, 6.2 API): JPEG decoding and saving in engine/renderer.
find_package(JPEG REQUIRED)

# LuaJIT, linked statically from the Debian archive (never liblua5.1).
if(NOT TARGET e2d::luajit)
  pkg_check_modules(E2D_LUAJIT REQUIRED luajit)
  find_library(E2D_LUAJIT_STATIC libluajit-5.1.a HINTS ${E2D_LUAJIT_LIBRARY_DIRS} REQUIRED)
  add_library(e2d::luajit STATIC IMPORTED)
  set_target_properties(e2d::luajit PROPERTIES
    IMPORTED_LOCATION ${E2D_LUAJIT_STATIC}
    INTERFACE_INCLUDE_DIRECTORIES "${E2D_LUAJIT_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "m;dl")
endif()
pkg_check_modules(E2D_TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
add_library(e2d::tinyxml2 INTERFACE IMPORTED)
target_link_libraries(e2d::tinyxml2 INTERFACE PkgConfig::E2D_TINYXML2)

pkg_check_modules(E2D_MINIZIP REQUIRED IMPORTED_TARGET minizip)
add_library(e2d::minizip INTERFACE IMPORTED)
target_link_libraries(e2d::minizip INTERFACE PkgConfig::E2D_MINIZIP)

# xxHash: XXH32 identifies render materials for batching.
pkg_check_modules(E2D_XXHASH REQUIRED IMPORTED_TARGET libxxhash)
add_library(e2d::xxhash INTERFACE IMPORTED)
target_link_libraries(e2d::xxhash INTERFACE PkgConfig::E2D_XXHASH)


# Clipper: offsetting and clipping of automatic sprite polygons (engine/2d).
pkg_check_modules(E2D_POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
add_library(e2d::polyclipping INTERFACE IMPORTED)
target_link_libraries(e2d::polyclipping INTERFACE PkgConfig::E2D_POLYCLIPPING)

# tolua++ (static archive) on top of LuaJIT: the same 5.1 C API, so only the
# LuaJIT headers and library are ever seen by the compiler and linker.
if(NOT TARGET e2d::toluapp)
  find_library(E2D_TOLUAPP_STATIC libtolua++5.1.a REQUIRED)
  find_path(E2D_TOLUAPP_INCLUDE tolua++.h REQUIRED)
  add_library(e2d::toluapp STATIC IMPORTED)
  set_target_properties(e2d::toluapp PROPERTIES
    IMPORTED_LOCATION ${E2D_TOLUAPP_STATIC}
    INTERFACE_INCLUDE_DIRECTORIES "${E2D_TOLUAPP_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "e2d::luajit"
    # The runtime's typed push does not survive an unregistered type name;
    # engine/scripting supplies the checking wrapper.
    INTERFACE_LINK_OPTIONS "-Wl,--wrap=tolua_pushusertype")
endif()

pkg_check_modules(E2D_GLFW REQUIRED IMPORTED_TARGET glfw3)
add_library(e2d::glfw INTERFACE IMPORTED)
target_link_libraries(e2d::glfw INTERFACE PkgConfig::E2D_GLFW)
pkg_check_modules(E2D_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(e2d::sdl2 INTERFACE IMPORTED)
target_link_libraries(e2d::sdl2 INTERFACE PkgConfig::E2D_SDL2)

# FreeType and fontconfig: system-font text drawn into bitmaps (engine/platform/linux) and
# TrueType glyphs, outlines and kerning (engine/2d).
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
if(NOT TARGET e2d::freetype)
  add_library(e2d::freetype INTERFACE IMPORTED)
  target_link_libraries(e2d::freetype INTERFACE Freetype::Freetype)
endif()
if(NOT TARGET e2d::fontconfig)
  add_library(e2d::fontconfig INTERFACE IMPORTED)
  target_link_libraries(e2d::fontconfig INTERFACE Fontconfig::Fontconfig)
endif()
# libcurl (OpenSSL flavour): HTTP requests and file downloads in engine/network.
pkg_check_modules(E2D_CURL REQUIRED IMPORTED_TARGET libcurl)
add_library(e2d::curl INTERFACE IMPORTED)
target_link_libraries(e2d::curl INTERFACE PkgConfig::E2D_CURL)
# OpenAL Soft: playback for engine/audio (tests run it on its "null" backend).
pkg_check_modules(E2D_OPENAL REQUIRED IMPORTED_TARGET openal)
add_library(e2d::openal INTERFACE IMPORTED)
target_link_libraries(e2d::openal INTERFACE PkgConfig::E2D_OPENAL)

# FFmpeg's libraries: demuxing and decoding of videos, picture conversion and
# resampling of their sound (the video player view in engine/platform/linux).
pkg_check_modules(E2D_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
add_library(e2d::ffmpeg INTERFACE IMPORTED)
target_link_libraries(e2d::ffmpeg INTERFACE PkgConfig::E2D_FFMPEG)

# libsndfile: decoding of sound files (WAV, AIFF, CAF, FLAC, Ogg) in engine/audio.
pkg_check_modules(E2D_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
add_library(e2d::sndfile INTERFACE IMPORTED)
target_link_libraries(e2d::sndfile INTERFACE PkgConfig::E2D_SNDFILE)

# WebSocket client (libwebsockets 4.1, OpenSSL), the scripts' key-value store
# (SQLite), manifests and the game shell's JSON records (rapidjson, header only) and checksums of downloaded
# files (OpenSSL's libcrypto) in engine/network.
pkg_check_modules(E2D_WEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
add_library(e2d::websockets INTERFACE IMPORTED)
target_link_libraries(e2d::websockets INTERFACE PkgConfig::E2D_WEBSOCKETS)
pkg_check_modules(E2D_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
add_library(e2d::sqlite3 INTERFACE IMPORTED)
target_link_libraries(e2d::sqlite3 INTERFACE PkgConfig::E2D_SQLITE)
pkg_check_modules(E2D_RAPIDJSON REQUIRED IMPORTED_TARGET RapidJSON)
add_library(e2d::rapidjson INTERFACE IMPORTED)
target_link_libraries(e2d::rapidjson INTERFACE PkgConfig::E2D_RAPIDJSON)
# flatbuffers: the binary studio layouts and language files (engine/editor-support/studio);
# the generated readers are header-only and check the library version.
find_path(E2D_FLATBUFFERS_INCLUDE flatbuffers/flatbuffers.h REQUIRED)
add_library(e2d::flatbuffers INTERFACE IMPORTED)
target_include_directories(e2d::flatbuffers INTERFACE ${E2D_FLATBUFFERS_INCLUDE})
# The web view's browser engine (engine/platform/linux/webview-host, the
# host program): renders pages off screen into shared-memory frames through
# the FDO backend; libsoup's public-suffix list tells sites apart there. The
# game itself reads file URLs with GLib only.
pkg_check_modules(E2D_WPE REQUIRED IMPORTED_TARGET wpe-webkit-1.1 wpebackend-fdo-1.0 wayland-server libsoup-3.0)
add_library(e2d::wpe INTERFACE IMPORTED)
target_link_libraries(e2d::wpe INTERFACE PkgConfig::E2D_WPE)
pkg_check_modules(E2D_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
add_library(e2d::glib INTERFACE IMPORTED)
target_link_libraries(e2d::glib INTERFACE PkgConfig::E2D_GLIB)
pkg_check_modules(E2D_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
add_library(e2d::crypto INTERFACE IMPORTED)
target_link_libraries(e2d::crypto INTERFACE PkgConfig::E2D_CRYPTO)

# The socket library of the scripts: its C openers from the static archives
# (built against the 5.1 C API, linked with LuaJIT like tolua++), its script
# modules read from the installed .lua files and compiled into the engine.
if(NOT TARGET e2d::luasocket)
  find_library(E2D_LUASOCKET_STATIC liblua5.1-socket.a REQUIRED)
  find_library(E2D_LUASOCKET_MIME_STATIC liblua5.1-mime.a REQUIRED)
  find_path(E2D_LUASOCKET_SCRIPT_DIR socket.lua PATHS /usr/share/lua/5.1 NO_DEFAULT_PATH REQUIRED)
  add_library(e2d::luasocket STATIC IMPORTED)
  set_target_properties(e2d::luasocket PROPERTIES
    IMPORTED_LOCATION ${E2D_LUASOCKET_STATIC}
    INTERFACE_LINK_LIBRARIES "${E2D_LUASOCKET_MIME_STATIC};e2d::luajit")
endif()

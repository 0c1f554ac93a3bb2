// E2D_WINDOW_BACKEND: either backend's name in any case, the default when
// unset or empty, a refusal with a message for anything else (and no window
// made), and one log line per backend taken into use.

#include "ScopedEnv.h"

#include "base/Log.h"
#include "platform/GLSurface.h"
#include "platform/GLView.h"
#include "platform/linux/WindowBackend.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d {
namespace {

using Kind = WindowBackend::Kind;

TEST(WindowBackendTest, NamesInAnyCaseAndTheDefault)
{
    const struct {
        const char* value;
        Kind kind;
    } accepted[] = {
        {nullptr, Kind::SDL}, {"", Kind::SDL},      {"sdl", Kind::SDL},   {"SDL", Kind::SDL},
        {"glfw", Kind::GLFW}, {"GLFW", Kind::GLFW}, {"Glfw", Kind::GLFW},
    };
    for (const auto& c : accepted) {
        Kind kind = c.kind == Kind::SDL ? Kind::GLFW : Kind::SDL;
        std::string error;
        EXPECT_TRUE(WindowBackend::fromSetting(c.value, &kind, &error)) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(kind, c.kind) << (c.value ? c.value : "(unset)");
        EXPECT_TRUE(error.empty());
    }
    for (const char* wrong : {"glwf", "sdl2", " glfw", "x11"}) {
        Kind kind = Kind::SDL;
        std::string error;
        EXPECT_FALSE(WindowBackend::fromSetting(wrong, &kind, &error)) << wrong;
        EXPECT_NE(error.find(std::string("'") + wrong + "'"), std::string::npos) << error;
        EXPECT_NE(error.find("use sdl or glfw"), std::string::npos) << error;
    }
    // A long or strange value is shown escaped as every echoed value is, cut
    // and on one line.
    const struct {
        std::string value;
        std::string shown;
    } odd[] = {
        {"sdl\x1b[31m", "'sdl\\x1b[31m'"},
        {std::string("gl\xc2\x9b") + "2J\xff", "'gl\\u009b2J\\xff'"},
        {"a\nb" + std::string(100, 'c'), "'a\\nb" + std::string(61, 'c') + "... (103 bytes)'"},
    };
    for (const auto& c : odd) {
        std::string error;
        Kind kind;
        EXPECT_FALSE(WindowBackend::fromSetting(c.value.c_str(), &kind, &error));
        EXPECT_EQ(error, "E2D_WINDOW_BACKEND is " + c.shown + ", which names no window backend (use sdl or glfw)");
    }
}

TEST(WindowBackendTest, AnUnknownBackendMakesNoWindow)
{
    test::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    test::ScopedEnv backend{"E2D_WINDOW_BACKEND", "glwf"};
    std::string error;
    EXPECT_EQ(GLSurface::createWindow("typo", 64, 48, GLContextAttrs{}, &error), nullptr);
    EXPECT_NE(error.find("E2D_WINDOW_BACKEND is 'glwf'"), std::string::npos) << error;
}

// The program's view names a bad value, not a display it would not need:
// with SDL's offscreen driver, or with no display at all.
TEST(WindowBackendTest, TheProgramsWindowNamesAnUnknownBackend)
{
    test::ScopedEnv backend{"E2D_WINDOW_BACKEND", "foo"};
    test::ScopedEnv x{"DISPLAY", ""};
    test::ScopedEnv wayland{"WAYLAND_DISPLAY", ""};
    for (const char* driver : {"offscreen", ""}) {
        test::ScopedEnv sdl{"SDL_VIDEODRIVER", driver};
        std::string error;
        EXPECT_EQ(GLView::createForProgram("typo", 64, 48, true, &error), nullptr) << driver;
        EXPECT_NE(error.find("E2D_WINDOW_BACKEND is 'foo', which names no window backend"), std::string::npos)
            << driver << ": " << error;
    }
}

TEST(WindowBackendTest, TheBackendInUseIsLoggedOnce)
{
    // Whatever was in use before, GLFW is now.
    WindowBackend::noteInUse(Kind::GLFW);
    test::LogCapture logCapture;
    WindowBackend::noteInUse(Kind::SDL);
    WindowBackend::noteInUse(Kind::SDL);
    WindowBackend::noteInUse(Kind::GLFW);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    EXPECT_EQ(lines, (std::vector<std::string>{"GLSurface: windows are made with SDL2 (E2D_WINDOW_BACKEND)",
                                               "GLSurface: windows are made with GLFW (E2D_WINDOW_BACKEND)"}));
}

} // namespace
} // namespace e2d

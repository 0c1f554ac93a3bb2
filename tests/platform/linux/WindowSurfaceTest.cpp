/*
 * Checks a table of GLFW key constants against the integer codes WindowSurface::engineKeyCode
 * returns, with both Enter keys sharing one code and a letter key giving KEY_NONE.
 */
#include "platform/linux/WindowSurface.h"
#include "base/events/EventKeyboard.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace e2d {
namespace {

TEST(WindowSurfaceTest, KeysMapToTheEngineCodesTextInputNeeds)
{
    using K = EventKeyboard::KeyCode;
    const struct {
        int glfwKey;
        K code;
    } cases[] = {
        {GLFW_KEY_BACKSPACE, K::KEY_BACKSPACE},
        {GLFW_KEY_ENTER, K::KEY_ENTER},
        {GLFW_KEY_KP_ENTER, K::KEY_ENTER},
        {GLFW_KEY_ESCAPE, K::KEY_ESCAPE},
        {GLFW_KEY_LEFT, K::KEY_LEFT_ARROW},
        {GLFW_KEY_DELETE, K::KEY_DELETE},
        {GLFW_KEY_A, K::KEY_NONE}, // letters arrive as typed characters
    };
    // The GLFW key number is streamed so that a failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(WindowSurface::engineKeyCode(c.glfwKey), static_cast<int>(c.code)) << c.glfwKey;
}

} // namespace
} // namespace e2d

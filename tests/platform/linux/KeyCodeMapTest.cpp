// The engine key codes of both window libraries' keys: a table of chosen
// keys (letters with and without shift, the keypad with num lock on and off,
// both enters), and a sweep over every key each library names, which must
// reach every code of the engine's table that a desktop keyboard has.

#include "platform/linux/KeyCodeMap.h"

#include "base/events/EventKeyboard.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

namespace e2d {
namespace {

using K = EventKeyboard::KeyCode;

int code(K k)
{
    return static_cast<int>(k);
}

TEST(KeyCodeMapTest, ChosenKeysOfBothLibraries)
{
    const struct {
        SDL_Keycode sdl;
        int glfw;
        bool numLock;
        K expected;
    } cases[] = {
        {SDLK_a, GLFW_KEY_A, false, K::KEY_A},
        {SDLK_z, GLFW_KEY_Z, false, K::KEY_Z},
        {SDLK_0, GLFW_KEY_0, false, K::KEY_0},
        {SDLK_9, GLFW_KEY_9, false, K::KEY_9},
        {SDLK_SPACE, GLFW_KEY_SPACE, false, K::KEY_SPACE},
        {SDLK_COMMA, GLFW_KEY_COMMA, false, K::KEY_COMMA},
        {SDLK_BACKQUOTE, GLFW_KEY_GRAVE_ACCENT, false, K::KEY_GRAVE},
        {SDLK_F1, GLFW_KEY_F1, false, K::KEY_F1},
        {SDLK_F12, GLFW_KEY_F12, false, K::KEY_F12},
        {SDLK_LSHIFT, GLFW_KEY_LEFT_SHIFT, false, K::KEY_LEFT_SHIFT},
        {SDLK_RCTRL, GLFW_KEY_RIGHT_CONTROL, false, K::KEY_RIGHT_CTRL},
        {SDLK_RETURN, GLFW_KEY_ENTER, false, K::KEY_ENTER},
        {SDLK_KP_ENTER, GLFW_KEY_KP_ENTER, false, K::KEY_KP_ENTER},
        {SDLK_BACKSPACE, GLFW_KEY_BACKSPACE, false, K::KEY_BACKSPACE},
        {SDLK_ESCAPE, GLFW_KEY_ESCAPE, false, K::KEY_ESCAPE},
        {SDLK_DELETE, GLFW_KEY_DELETE, false, K::KEY_DELETE},
        {SDLK_LEFT, GLFW_KEY_LEFT, false, K::KEY_LEFT_ARROW},
        // The keypad moves the caret with num lock off and types with it on.
        {SDLK_KP_7, GLFW_KEY_KP_7, false, K::KEY_KP_HOME},
        {SDLK_KP_7, GLFW_KEY_KP_7, true, K::KEY_7},
        {SDLK_KP_0, GLFW_KEY_KP_0, false, K::KEY_KP_INSERT},
        {SDLK_KP_PERIOD, GLFW_KEY_KP_DECIMAL, false, K::KEY_KP_DELETE},
        {SDLK_KP_PERIOD, GLFW_KEY_KP_DECIMAL, true, K::KEY_PERIOD},
        {SDLK_KP_5, GLFW_KEY_KP_5, false, K::KEY_KP_FIVE},
        {SDLK_KP_PLUS, GLFW_KEY_KP_ADD, true, K::KEY_KP_PLUS},
        {SDLK_F13, GLFW_KEY_F13, false, K::KEY_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyCodeMap::fromSdl(c.sdl, c.numLock ? KMOD_NUM : KMOD_NONE), code(c.expected)) << c.sdl;
        EXPECT_EQ(KeyCodeMap::fromGlfw(c.glfw, c.numLock ? GLFW_MOD_NUM_LOCK : 0), code(c.expected)) << c.glfw;
    }
    // Shift and caps lock change the character typed, not the key.
    EXPECT_EQ(KeyCodeMap::fromSdl(SDLK_a, KMOD_LSHIFT | KMOD_CAPS), code(K::KEY_A));
    EXPECT_EQ(KeyCodeMap::fromGlfw(GLFW_KEY_A, GLFW_MOD_SHIFT | GLFW_MOD_CAPS_LOCK), code(K::KEY_A));
    // Layouts with characters of their own on a key: SDL names the key by it.
    EXPECT_EQ(KeyCodeMap::fromSdl(SDLK_EXCLAIM, 0), code(K::KEY_EXCLAM));
    EXPECT_EQ(KeyCodeMap::fromSdl(0x20AC, 0), code(K::KEY_EURO));
    EXPECT_EQ(KeyCodeMap::fromSdl(0xE9, 0), code(K::KEY_NONE)); // a layout's letter the table lacks
}

// Every code from 1 to the last of the table.
std::set<int> keycodemapAllCodes()
{
    std::set<int> all;
    for (int c = 1; c <= code(K::KEY_DPAD_CENTER); ++c)
        all.insert(c);
    return all;
}

TEST(KeyCodeMapTest, EverySdlKeyReachesEveryCodeButThePadsAndBreak)
{
    std::set<int> reached;
    for (int mods : {0, int(KMOD_NUM)}) {
        for (SDL_Keycode key = 1; key < 0x2100; ++key)
            reached.insert(KeyCodeMap::fromSdl(key, static_cast<std::uint16_t>(mods)));
        for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
            reached.insert(KeyCodeMap::fromSdl(SDL_SCANCODE_TO_KEYCODE(static_cast<SDL_Scancode>(scancode)),
                                               static_cast<std::uint16_t>(mods)));
    }
    reached.erase(0);
    std::set<int> expected = keycodemapAllCodes();
    // No key of a desktop keyboard gives these (shift and tab is tab).
    for (K k : {K::KEY_BREAK, K::KEY_BACK_TAB, K::KEY_DPAD_LEFT, K::KEY_DPAD_RIGHT, K::KEY_DPAD_UP, K::KEY_DPAD_DOWN,
                K::KEY_DPAD_CENTER})
        expected.erase(code(k));
    EXPECT_EQ(reached, expected);
}

TEST(KeyCodeMapTest, EveryGlfwKeyReachesEveryCodeOfAUsKeyboard)
{
    std::set<int> reached;
    for (int mods : {0, int(GLFW_MOD_NUM_LOCK)})
        for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key)
            reached.insert(KeyCodeMap::fromGlfw(key, mods));
    reached.erase(0);
    std::set<int> expected = keycodemapAllCodes();
    // GLFW names its keys after the US layout: characters typed with shift,
    // capitals and the other signs have no key of their own; nor do the
    // pads, break, system request and search.
    for (K k : {K::KEY_BREAK, K::KEY_BACK_TAB, K::KEY_SYSREQ, K::KEY_SEARCH, K::KEY_DPAD_LEFT, K::KEY_DPAD_RIGHT,
                K::KEY_DPAD_UP, K::KEY_DPAD_DOWN, K::KEY_DPAD_CENTER, K::KEY_EURO, K::KEY_POUND, K::KEY_YEN,
                K::KEY_MIDDLE_DOT})
        expected.erase(code(k));
    for (char c : std::string("!\"#$%&()*+:<>?@^_{|}~ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        expected.erase(KeyCodeMap::fromCharacter(static_cast<unsigned char>(c)));
    EXPECT_EQ(reached, expected);
}

} // namespace
} // namespace e2d

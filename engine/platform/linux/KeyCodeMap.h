#pragma once
// The engine key codes (EventKeyboard::KeyCode) of the window libraries'
// keys, for both window backends. Keys name what is printed on them, so the
// a key is KEY_A with or without shift. The keypad's digits and point are
// digits while num lock is on and the keypad's own navigation keys
// (KEY_KP_HOME, ..., KEY_KP_DELETE) while it is off; its enter is
// KEY_KP_ENTER. A key the table has no name for gives KEY_NONE (0).

#include <cstdint>

namespace e2d {

class KeyCodeMap {
public:
    // An SDL key code (SDL_Keycode) with the modifier state of its event.
    static int fromSdl(std::int32_t sdlKey, std::uint16_t sdlMods);
    // A GLFW key with the modifier bits of its callback (num lock among them
    // once GLFW_LOCK_KEY_MODS is on).
    static int fromGlfw(int glfwKey, int glfwMods);
    // The key that has this character printed on it (SDL names the keys of
    // characters by their code point): printable ASCII, the euro, pound and
    // yen signs and the middle dot.
    static int fromCharacter(std::uint32_t codePoint);
};

} // namespace e2d

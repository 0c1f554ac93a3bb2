#pragma once
// A key went down or up. Key codes are 32-bit values; the names below are the
// ones engine code refers to, every other value passes through unchanged.

#include "base/events/Event.h"

#include <cstdint>

namespace e2d {

class EventKeyboard : public Event {
public:
    enum class KeyCode : std::int32_t {
        KEY_NONE = 0,
        KEY_ESCAPE = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_ENTER = 10,
        KEY_HOME = 21,
        KEY_DELETE = 23,
        KEY_END = 24,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        KEY_KP_HOME = 36,
        KEY_KP_DELETE = 46,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed) : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace e2d

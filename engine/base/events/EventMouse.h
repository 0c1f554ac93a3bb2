#pragma once
// A mouse button, move or scroll. Points are in view coordinates; the
// getLocation family converts them to GL coordinates through the director.

#include "base/events/Event.h"
#include "base/events/PointerTrail.h"
#include "math/Vec2.h"

#include <cstdint>

namespace e2d {

class EventMouse : public Event, public PointerTrail {
public:
    // Only DOWN to SCROLL reach a listener callback.
    enum class MouseEventType : std::int32_t {
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    explicit EventMouse(MouseEventType mouseEventCode) : Event(Type::MOUSE), _mouseEventType(mouseEventCode) {}

    MouseEventType getMouseEventType() const { return _mouseEventType; }
    int getMouseSubType() const { return _mouseSubType; }
    void setMouseSubType(int subType) { _mouseSubType = subType; }
    // -1 means no button.
    int getMouseButton() const { return _mouseButton; }
    void setMouseButton(int button) { _mouseButton = button; }

    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }
    // Unlike Touch::setTouchInfo, the first call leaves the previous point
    // where it was.
    void setCursorPosition(float x, float y);

    void setScrollData(float scrollX, float scrollY)
    {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

private:
    MouseEventType _mouseEventType;
    int _mouseSubType = 0;
    int _mouseButton = -1;
    float _x = 0.0f;
    float _y = 0.0f;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
};

} // namespace e2d

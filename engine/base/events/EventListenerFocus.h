#pragma once
// Focus changes between UI widgets, filed under "__cc_focus_event".

#include "base/events/EventListener.h"

namespace e2d {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerFocus* create();

    bool checkAvailable() override { return static_cast<bool>(onFocusChanged); }
    EventListenerFocus* clone() override;

    // (widget losing focus, widget getting focus)
    std::function<void(ui::Widget*, ui::Widget*)> onFocusChanged;

protected:
    EventListenerFocus() = default;
    bool init();
};

} // namespace e2d

#pragma once
// Listeners whose one callback hands its event to the script engine: the
// engine calls the script handler recorded for the listener under type 37
// (custom events; the script function gets the event) or 36 (acceleration;
// the event, then x, y, z and the timestamp). They return plain engine
// listeners, autoreleased; null when one cannot be made.

#include <string>

namespace e2d {

class EventListenerAcceleration;
class EventListenerCustom;

class LuaEventListenerCustom {
public:
    static EventListenerCustom* create(const std::string& eventName);
};

class LuaEventListenerAcceleration {
public:
    static EventListenerAcceleration* create();
};

} // namespace e2d

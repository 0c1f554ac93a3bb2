#pragma once
// The setters of the settings a touch listener is made with (mode,
// swallowing, priority) in the classes that make their own listener
// (Layer, the studio input delegate): the setting changes, and when touches
// are on, the listener is made again so that it takes the new value.

namespace e2d {

template <class Owner, class T> void changeTouchSetting(Owner* owner, bool touchEnabled, T& setting, T value)
{
    if (setting == value)
        return;
    setting = value;
    if (touchEnabled) {
        owner->setTouchEnabled(false);
        owner->setTouchEnabled(true);
    }
}

} // namespace e2d

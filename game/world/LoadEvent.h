#pragma once
// One pending notice of an asynchronous texture load: the callback for one
// path, fired by CacheMgr at the path's completion only while armed. The
// requester arms the event it receives and clears armed to cancel.

#include "base/Ref.h"

#include <functional>
#include <string>

namespace e2d {

class Texture2D;

class LoadEvent : public Ref {
public:
    using Callback = std::function<void(Texture2D*)>;

    // Autoreleased, not armed.
    static LoadEvent* create(const std::string& path, Callback callback);

    void setArmed(bool armed) { _armed = armed; }
    bool isArmed() const { return _armed; }
    const std::string& getPath() const { return _path; }

    // Calls the callback once, and only when armed.
    void fire(Texture2D* texture);

private:
    LoadEvent(const std::string& path, Callback callback) : _callback(std::move(callback)), _path(path) {}

    Callback _callback;
    std::string _path;
    bool _armed = false;
    bool _fired = false;
};

} // namespace e2d

#pragma once
// One pending notice of an asynchronous texture load: the callback for one
// path, fired by CacheMgr at the path's completion only while armed. The
// requester arms the event it receives and clears armed to cancel.

#include "base/Ref.h"

#include <functional>
#include <string>

namespace e2d {
class Texture2D;
}

class LoadEvent : public e2d::Ref {
public:
    using Callback = std::function<void(e2d::Texture2D*)>;

    // Autoreleased, not armed.
    static LoadEvent* create(const std::string& path, Callback callback);

    void setArmed(bool armed) { armed_ = armed; }
    bool isArmed() const { return armed_; }
    const std::string& getPath() const { return path_; }

    // Calls the callback once, and only when armed.
    void fire(e2d::Texture2D* texture);

private:
    LoadEvent(const std::string& path, Callback callback) : callback_(std::move(callback)), path_(path) {}

    Callback callback_;
    std::string path_;
    bool armed_ = false;
    bool fired_ = false;
};

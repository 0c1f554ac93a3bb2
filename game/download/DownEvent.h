#pragma once
// One native requester's notice that a queued file arrived. The download
// queue's listener list holds one reference; the requester arms the event and
// may keep a reference of its own. The event fires when armed or when anyone
// besides the list still holds it; a requester cancels it by clearing armed
// and dropping its reference.

#include "world/MapDownloadListener.h"

#include <functional>
#include <string>

namespace e2d {

class DownEvent : public MapDownloadListener {
public:
    using Callback = std::function<void(const std::string& file)>;

    // Autoreleased, not armed.
    static DownEvent* create(const std::string& file, Callback callback);

    const std::string& getFileName() const { return _fileName; }
    // True when the queue should call it (armed, or held elsewhere).
    bool wantsCall() const;
    void call();

private:
    DownEvent(const std::string& file, Callback callback) : _callback(std::move(callback)), _fileName(file) {}

    Callback _callback;
    std::string _fileName;
};

} // namespace e2d

#pragma once
// The in-process notification centre of the audio layer: the audio session,
// the application's foreground changes and the sound engine's own signals
// ("kCDN_BadAlContext", "kCDN_AsynchLoadComplete", ...) reach their observers
// through it. A post calls every observer of the name synchronously on the
// posting thread, in registration order.
//
// Threads: any. The observer list is guarded by one mutex, which is never
// held while an observer runs, so observers may post or (un)register.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace e2d {

struct AudioNotification {
    std::string name;
    // Interruption notifications carry their type: 1 began, 0 ended.
    bool hasUserInfo = false;
    int interruptionType = 0;
};

class AudioNotificationCenter {
public:
    using Observer = std::function<void(const AudioNotification&)>;

    static AudioNotificationCenter& shared();

    void addObserver(const void* owner, const std::string& name, Observer observer);
    // Every observation of the owner; safe to call for an owner with none.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void post(const AudioNotification& notification);
    void post(const std::string& name);

    size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        const void* owner;
        std::string name;
        std::shared_ptr<Observer> observer;
    };
    mutable std::mutex _mutex; // guards _entries
    std::vector<Entry> _entries;
};

} // namespace e2d

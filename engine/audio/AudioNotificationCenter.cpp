/*
 * Keeps a flat list of observers, each tagged with an owner and a name, and calls those whose name
 * matches a posted notification. The mutex covers only work on the list; the calls come after it
 * is released.
 */
#include "audio/AudioNotificationCenter.h"

#include <algorithm>

namespace e2d {

AudioNotificationCenter& AudioNotificationCenter::shared()
{
    static AudioNotificationCenter center;
    return center;
}

// Nothing is checked for duplicates: an owner that adds the same name twice is called twice per
// post and counted twice by observerCount.
void AudioNotificationCenter::addObserver(const void* owner, const std::string& name, Observer observer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.push_back(Entry{owner, name, std::make_shared<Observer>(std::move(observer))});
}

void AudioNotificationCenter::removeObserver(const void* owner)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.erase(
        std::remove_if(_entries.begin(), _entries.end(), [owner](const Entry& entry) { return entry.owner == owner; }),
        _entries.end());
}

void AudioNotificationCenter::removeObserver(const void* owner, const std::string& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [&](const Entry& entry) { return entry.owner == owner && entry.name == name; }),
                   _entries.end());
}

void AudioNotificationCenter::post(const AudioNotification& notification)
{
    // Shared pointers are copied out under the lock, so a callback that removes itself or others
    // does not destroy a function still to be run. An observer added during a post is first called
    // by the next one.
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Entry& entry : _entries) {
            if (entry.name == notification.name)
                observers.push_back(entry.observer);
        }
    }
    for (auto& observer : observers)
        (*observer)(notification);
}

// The notification carries the default type 0 and no user info.
void AudioNotificationCenter::post(const std::string& name)
{
    AudioNotification notification;
    notification.name = name;
    post(notification);
}

size_t AudioNotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return size_t(
        std::count_if(_entries.begin(), _entries.end(), [&](const Entry& entry) { return entry.name == name; }));
}

} // namespace e2d

/*
 * Holds the audio session's state as plain fields that the engine reads and other code sets. Each
 * access takes the one mutex, and the setters notify nobody. Category and activation requests can
 * be made to fail through setCategoryFails and setActivationFailures. Pausing and resuming are
 * passed on to the director, when there is one.
 */
#include "audio/AudioSession.h"

#include "audio/AudioDirectorSeam.h"

namespace e2d {

AudioSession& AudioSession::shared()
{
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A refused request leaves the previous category in place.
    if (_categoryFails)
        return false;
    _category = category;
    return true;
}

std::string AudioSession::category() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool AudioSession::setActive(bool active)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Refused attempts and deactivations count too. After setActivationFailures(2), two calls of
    // setActive(true) return false, the third succeeds, and activationAttempts gives 3.
    ++_activationAttempts;
    // Only activation can be refused; deactivating uses up no failure.
    if (active && _activationFailures > 0) {
        --_activationFailures;
        return false;
    }
    _active = active;
    return true;
}

bool AudioSession::isActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

bool AudioSession::isOtherAudioPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _otherAudioPlaying;
}

void AudioSession::setOtherAudioPlaying(bool playing)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _otherAudioPlaying = playing;
}

bool AudioSession::isApplicationActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _applicationActive;
}

// Changes the flag alone; the matching notification has to be posted separately.
void AudioSession::setApplicationActive(bool active)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _applicationActive = active;
}

bool AudioSession::hasAudioRoute() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _hasAudioRoute;
}

void AudioSession::setHasAudioRoute(bool hasRoute)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _hasAudioRoute = hasRoute;
}

void AudioSession::setCategoryFails(bool fails)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _categoryFails = fails;
}

void AudioSession::setActivationFailures(int count)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _activationFailures = count;
    // Counting starts afresh with each new setting.
    _activationAttempts = 0;
}

int AudioSession::activationAttempts() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _activationAttempts;
}

// Without a director the answer is false. The director calls run without the mutex, so a director
// may call back into the session.
bool AudioSession::isDirectorPaused() const
{
    AudioDirectorSeam* director = AudioDirectorSeam::get();
    return director ? director->isPaused() : false;
}

void AudioSession::pauseDirector()
{
    if (AudioDirectorSeam* director = AudioDirectorSeam::get())
        director->pause();
}

void AudioSession::resumeDirector()
{
    if (AudioDirectorSeam* director = AudioDirectorSeam::get())
        director->resume();
}

void AudioSession::reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _category.clear();
    _active = false;
    _otherAudioPlaying = false;
    // The application and the route go back to true, everything else to empty, false or zero. The
    // director is left as it is.
    _applicationActive = true;
    _hasAudioRoute = true;
    _categoryFails = false;
    _activationFailures = 0;
    _activationAttempts = 0;
}

} // namespace e2d

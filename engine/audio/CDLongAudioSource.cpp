/*
 * Wraps one file player and keeps the wanted volume, mute, loop count and pause flags outside it,
 * so they survive a change of player. Loading builds a new player or reuses the current one, then
 * pushes the stored settings into it. Interruption notices come in through the notification center
 * and pause or restart the player without touching the pause and stop flags. The end of playback
 * goes from the player's callback to the delegate.
 */
#include "audio/CDLongAudioSource.h"

#include "audio/AudioNotificationCenter.h"
#include "audio/CDAudioManager.h"
#include "audio/CDLongAudioSourceDelegate.h"
#include "audio/CDUtilities.h"

CDLongAudioSource::CDLongAudioSource() : _alive(std::make_shared<bool>(true))
{
    // The platform player hears about interruptions by itself; ours listens.
    e2d::AudioNotificationCenter::shared().addObserver(
        this, CDAudioManager::kInterruptionNotification, [this](const e2d::AudioNotification& notification) {
            if (!notification.hasUserInfo)
                return;
            if (notification.interruptionType == CDAudioManager::kInterruptionBegan)
                audioPlayerBeginInterruption();
            else if (notification.interruptionType == CDAudioManager::kInterruptionEnded)
                audioPlayerEndInterruption();
        });
}

// Clearing the shared flag makes a finish callback that still arrives do nothing. The observer's
// lambda holds a bare pointer to this object, so it has to be removed here as well.
CDLongAudioSource::~CDLongAudioSource()
{
    *_alive = false;
    e2d::AudioNotificationCenter::shared().removeObserver(this);
}

void CDLongAudioSource::load(const std::string& filePath)
{
    // Loading the current path again keeps the player and starts it from the beginning, since
    // rewind also plays. A new path is only opened and prepared.
    if (_state == 1 && filePath == _filePath) {
        pause();
        rewind();
    } else {
        // The old player goes before the new file is opened, so a failed open can not leave the
        // previous sound playing under the new path.
        if (_state == 1)
            _player.reset();
        _filePath = filePath;
        const std::string path = CDUtilities::fullPathFromRelativePath(_filePath);
        auto player = std::make_unique<e2d::LongSoundPlayer>();
        if (!path.empty() && player->open(path)) {
            player->prepareToPlay();
            // The callback holds a weak reference to the flag, so it can find out that the source
            // is gone before it uses the captured pointer.
            std::weak_ptr<bool> alive = _alive;
            player->setFinishCallback([this, alive](bool successfully) {
                auto stillAlive = alive.lock();
                if (stillAlive && *stillAlive)
                    audioPlayerDidFinishPlaying(successfully);
            });
            _player = std::move(player);
            if (_delegate)
                _delegate->cdAudioSourceFileDidChange(this);
        }
    }
    // A new player knows nothing of the volume, mute and loop count set earlier, so they are
    // applied after each load. The delegate has already been told of the file by then.
    if (_player) {
        _player->setVolume(_mute ? 0.0f : _volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    _state = 1;
}

void CDLongAudioSource::play()
{
    if (!_enabled)
        return;
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_player)
        _player->play();
}

void CDLongAudioSource::stop()
{
    _paused = false;
    _stopped = true;
    if (_player)
        _player->stop();
}

void CDLongAudioSource::pause()
{
    _paused = true;
    if (_player)
        _player->pause();
}

void CDLongAudioSource::rewind()
{
    _paused = false;
    if (_player) {
        _player->setCurrentTime(0.0);
        _player->play();
    }
    _stopped = false;
}

void CDLongAudioSource::resume()
{
    // A stopped source is not resumed; play or rewind has to clear the flag first.
    if (_stopped)
        return;
    _paused = false;
    if (_player)
        _player->play();
}

bool CDLongAudioSource::isPlaying()
{
    if (_state != 1 || !_player)
        return false;
    return _player->isPlaying();
}

void CDLongAudioSource::setNumberOfLoops(int64_t loops)
{
    if (_player)
        _player->setNumberOfLoops(loops);
    _numberOfLoops = loops;
}

void CDLongAudioSource::setVolume(float volume)
{
    _volume = volume;
    // While muted the new volume is only stored; setMute(false) hands it to the player later.
    if (_state == 1 && !_mute && _player)
        _player->setVolume(volume);
}

void CDLongAudioSource::setMute(bool mute)
{
    if (mute == _mute)
        return;
    _mute = mute;
    if (_player)
        _player->setVolume(mute ? 0.0f : _volume);
}

void CDLongAudioSource::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (!_enabled) {
        // Rewinding restarts playback, so a disabled source is paused again.
        pause();
        if (_player)
            _player->setCurrentTime(0.0);
    }
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(bool /*successfully*/)
{
    if (_delegate)
        _delegate->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption()
{
    // Records whether the sound was really playing, so the end of the interruption does not start
    // one that was already paused or stopped.
    _interruptedWhilePlaying = isPlaying();
    if (_interruptedWhilePlaying && _player)
        _player->pause();
}

void CDLongAudioSource::audioPlayerEndInterruption()
{
    if (!_interruptedWhilePlaying)
        return;
    _interruptedWhilePlaying = false;
    CDAudioManager* manager = CDAudioManager::existingManager();
    // Background music stays silent when the manager says it will not play. The flag is already
    // cleared, so a second end notice does not start it either.
    if (_backgroundMusic && manager && !manager->willPlayBackgroundMusic())
        return;
    if (_player)
        _player->play();
}

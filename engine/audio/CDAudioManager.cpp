/*
 * Creates and destroys the one shared manager under a class mutex, and routes music, mute and
 * enable calls to the sound engine and the long-sound channels. The mode sets both the session
 * category and the permission to play music, and is applied again when the application regains the
 * foreground. An interruption deactivates the session and detaches the OpenAL context; its end
 * reactivates the session, with timed retries if needed, and then reattaches the context.
 * Notifications drive these reactions, so the manager registers as an observer on construction and
 * must unregister before it dies.
 */
#include "audio/CDAudioManager.h"

#include "audio/AudioNotificationCenter.h"
#include "audio/AudioSession.h"
#include "audio/CDAsynchInitialiser.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {
std::mutex s_managerClassMutex; // guards the shared manager and the configuration
CDAudioManager* s_sharedManager = nullptr;
int s_configuredMode = CDModeMusicIfNoOtherAudio;
bool s_modeConfigured = false;
// Atomic so that sharedManagerState can be polled without the mutex, which is held for the whole
// of a manager's construction.
std::atomic<int> s_managerState{CDManagerNotInitialised};
std::thread s_asynchInitThread; // main thread only
const char* const kRetryActivationKey = "CDAudioManager::retryActivation";
} // namespace

CDAudioManager* CDAudioManager::sharedManager()
{
    CDAudioManager* manager = nullptr;
    bool created = false;
    {
        std::lock_guard<std::mutex> lock(s_managerClassMutex);
        if (!s_sharedManager) {
            // The configured mode is read only at creation; a later configure call does not touch
            // a manager that already exists.
            const int mode = s_modeConfigured ? s_configuredMode : CDModeMusicIfNoOtherAudio;
            s_sharedManager = new CDAudioManager(mode);
            s_managerState = CDManagerInitialised;
            created = true;
        }
        manager = s_sharedManager;
    }
    // Posted after the mutex is released, because an observer that calls sharedManager would
    // otherwise block on a lock its own thread holds. Only the call that created the manager
    // posts.
    if (created)
        e2d::AudioNotificationCenter::shared().post(kCDN_AudioManagerInitialised);
    return manager;
}

CDAudioManager* CDAudioManager::existingManager()
{
    std::lock_guard<std::mutex> lock(s_managerClassMutex);
    return s_sharedManager;
}

CDManagerState CDAudioManager::sharedManagerState()
{
    return CDManagerState(s_managerState.load());
}

void CDAudioManager::configure(int mode)
{
    std::lock_guard<std::mutex> lock(s_managerClassMutex);
    s_configuredMode = mode;
    s_modeConfigured = true;
}

void CDAudioManager::initAsynchronously(int mode)
{
    std::lock_guard<std::mutex> lock(s_managerClassMutex);
    // Once creation has begun or finished, the request is ignored along with its mode.
    if (s_managerState.load() != CDManagerNotInitialised)
        return;
    // Set before the thread starts, so a second call cannot launch another initialiser.
    s_managerState = CDManagerInitialising;
    s_configuredMode = mode;
    s_modeConfigured = true;
    if (s_asynchInitThread.joinable())
        s_asynchInitThread.join();
    s_asynchInitThread = std::thread([] { CDAsynchInitialiser().main(); });
}

// The join comes before the mutex is taken: the initialiser's thread needs that mutex to finish,
// so waiting for it with the lock held would deadlock.
void CDAudioManager::end()
{
    // A manager still being made off the main thread is finished first.
    if (s_asynchInitThread.joinable())
        s_asynchInitThread.join();
    CDAudioManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_managerClassMutex);
        manager = s_sharedManager;
        // The pointer is cleared under the lock but deleted after it, so no caller can fetch a
        // dying manager and the destructor runs without the class mutex.
        s_sharedManager = nullptr;
    }
    delete manager;
}

CDAudioManager::CDAudioManager(int mode)
{
    auto& center = e2d::AudioNotificationCenter::shared();
    center.addObserver(this, kInterruptionNotification, [this](const e2d::AudioNotification& notification) {
        handleInterruption(notification.hasUserInfo, notification.interruptionType);
    });
    _mode = mode;
    _backgroundMusicCompletionListener = nullptr;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    _audioSessionActive = false;
    _enabled = true;
    _isObservingAppEvents = false;
    // Chooses the category and the music permission before the engine and the channels are
    // created.
    setMode(mode);
    _soundEngine = CDSoundEngine::create();
    _audioSourceChannels.push_back(std::make_shared<CDLongAudioSource>());
    _audioSourceChannels.back()->setBackgroundMusic(true);
    _audioSourceChannels.push_back(std::make_shared<CDLongAudioSource>());
    _audioSourceChannels.back()->setBackgroundMusic(false);
    // A plain pointer into channel 0; the shared pointer in the vector keeps it valid, so that
    // entry must stay for as long as this one is used.
    _backgroundMusic = _audioSourceChannels[0].get();
    _backgroundMusic->setDelegate(this);
    center.addObserver(this, CDSoundEngine::kCDN_BadAlContext,
                       [this](const e2d::AudioNotification&) { badAlContextHandler(); });
}

CDAudioManager::~CDAudioManager()
{
    if (_backgroundMusic)
        _backgroundMusic->stop();
    // The observers and the scheduled retry capture this object, so both are withdrawn before its
    // members are torn down.
    e2d::AudioNotificationCenter::shared().removeObserver(this);
    if (e2d::Scheduler* scheduler = e2d::DirectorSeam::scheduler())
        scheduler->unschedule(kRetryActivationKey, this);
    audioSessionSetActive(false);
    // The players' sources live in the sound engine's context: they go first.
    _backgroundMusic = nullptr;
    _audioSourceChannels.clear();
    _soundEngine.reset();
}

// Can be called again for the same mode, which matters for the default case: its result depends on
// whether other audio is playing at that moment.
void CDAudioManager::setMode(int mode)
{
    _mode = mode;
    switch (mode) {
    case CDModeEffectsOnly:
        _audioSessionCategory = kCategoryAmbient;
        _willPlayBackgroundMusic = false;
        break;
    case CDModeEffectsPlusMusic:
        _audioSessionCategory = kCategorySoloAmbient;
        _willPlayBackgroundMusic = true;
        break;
    case CDModeMediaPlayback:
        _audioSessionCategory = kCategoryPlayback;
        _willPlayBackgroundMusic = true;
        break;
    case CDModePlayAndRecord:
        _audioSessionCategory = kCategoryPlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    default:
        // With mode 2, or an unlisted value such as 7, other audio playing gives the ambient
        // category and no music; silence elsewhere gives solo ambient with music allowed.
        if (isOtherAudioPlaying()) {
            _audioSessionCategory = kCategoryAmbient;
            _willPlayBackgroundMusic = false;
        } else {
            _audioSessionCategory = kCategorySoloAmbient;
            _willPlayBackgroundMusic = true;
        }
        break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::audioSessionSetCategory(const std::string& category)
{
    return e2d::AudioSession::shared().setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active)
{
    // On failure the recorded state keeps its old value, so it reflects the last change that
    // succeeded.
    if (!e2d::AudioSession::shared().setActive(active))
        return false;
    _audioSessionActive = active;
    return true;
}

bool CDAudioManager::isOtherAudioPlaying()
{
    return e2d::AudioSession::shared().isOtherAudioPlaying();
}

bool CDAudioManager::isDeviceMuted()
{
    return !e2d::AudioSession::shared().hasAudioRoute();
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel)
{
    // With the two channels made by the constructor, 0 and 1 are valid, while -1 and 2 give null.
    // Negatives must be rejected before the cast to an unsigned index.
    if (channel < 0 || channel >= int(_audioSourceChannels.size()))
        return nullptr;
    return _audioSourceChannels[size_t(channel)].get();
}

std::shared_ptr<CDLongAudioSource> CDAudioManager::sharedAudioSourceForChannel(int channel)
{
    if (channel < 0 || channel >= int(_audioSourceChannels.size()))
        return nullptr;
    return _audioSourceChannels[size_t(channel)];
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel)
{
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (source)
        source->load(filePath);
    return source;
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath)
{
    _backgroundMusic->load(filePath);
}

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _backgroundMusic->load(filePath);
    // Looping is passed as -1 and a single play as 0.
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    // The file is loaded and its loop count set even when the mode or mute forbids playing; only
    // the start is withheld.
    if (_willPlayBackgroundMusic && !_mute)
        _backgroundMusic->play();
}

void CDAudioManager::stopBackgroundMusic()
{
    _backgroundMusic->stop();
}

void CDAudioManager::pauseBackgroundMusic()
{
    _backgroundMusic->pause();
}

void CDAudioManager::resumeBackgroundMusic()
{
    if (!_willPlayBackgroundMusic || _mute)
        return;
    // Only a paused source is resumed, so this does not start music that was stopped or never
    // played.
    if (_backgroundMusic->paused())
        _backgroundMusic->resume();
}

void CDAudioManager::rewindBackgroundMusic()
{
    _backgroundMusic->rewind();
}

bool CDAudioManager::isBackgroundMusicPlaying()
{
    return _backgroundMusic->isPlaying();
}

void CDAudioManager::setMute(bool mute)
{
    // Repeating the current value does nothing, so a channel muted separately is not brought back
    // into line by it.
    if (mute == _mute)
        return;
    _mute = mute;
    _soundEngine->setMute(mute);
    for (auto& channel : _audioSourceChannels)
        channel->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    for (auto& channel : _audioSourceChannels)
        channel->setEnabled(enabled);
}

void CDAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener)
{
    _backgroundMusicCompletionListener = std::move(listener);
}

// The source needs no checking, since the constructor sets this delegate on the background music
// channel alone.
void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource* /*audioSource*/)
{
    if (_backgroundMusicCompletionListener)
        _backgroundMusicCompletionListener();
}

void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle)
{
    // The observers are added at most once, or each notice would be handled several times. Passing
    // false later leaves them registered, but the new behaviour value still takes effect.
    if (!_isObservingAppEvents && autoHandle) {
        auto& center = e2d::AudioNotificationCenter::shared();
        center.addObserver(this, kWillResignActive,
                           [this](const e2d::AudioNotification&) { applicationWillResignActive(); });
        center.addObserver(this, kDidBecomeActive,
                           [this](const e2d::AudioNotification&) { applicationDidBecomeActive(); });
        center.addObserver(this, kWillTerminate, [this](const e2d::AudioNotification&) { applicationWillTerminate(); });
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void CDAudioManager::applicationWillResignActive()
{
    _resigned = true;
    // Sets the session directly and leaves _mode alone, so setMode can restore the proper category
    // on return.
    audioSessionSetCategory(kCategoryAmbient);
    switch (_resignBehavior) {
    case CDResignStopAll:
        for (auto& channel : _audioSourceChannels)
            channel->stop();
        break;
    case CDResignPausePlaying:
        for (auto& channel : _audioSourceChannels) {
            // A repeated notice must not reach the branches below: a channel already paused by the
            // first one would no longer count as playing, and would be stopped and lose its mark.
            if (channel->systemPaused())
                continue;
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                channel->pause();
            } else {
                // Clearing the mark keeps a channel that was not playing from being resumed on
                // return.
                channel->setSystemPaused(false);
                channel->stop();
            }
        }
        break;
    default:
        break;
    }
}

void CDAudioManager::applicationDidBecomeActive()
{
    // Ignores an activation with no resignation before it.
    if (!_resigned)
        return;
    _resigned = false;
    // Must precede the test below, because it decides the music permission afresh. In mode 2, if
    // other audio started meanwhile, the permission becomes false and no channel is resumed.
    setMode(_mode);
    if (_resignBehavior == CDResignPausePlaying && _willPlayBackgroundMusic) {
        for (auto& channel : _audioSourceChannels) {
            if (channel->systemPaused()) {
                channel->resume();
                channel->setSystemPaused(false);
            }
        }
    }
}

void CDAudioManager::applicationWillTerminate()
{
    stopBackgroundMusic();
}

void CDAudioManager::handleInterruption(bool hasUserInfo, int interruptionType)
{
    if (!hasUserInfo)
        return;
    if (interruptionType == kInterruptionBegan)
        audioSessionInterrupted();
    else if (interruptionType == kInterruptionEnded)
        audioSessionResumed();
    else
        e2d::log("Audio Session Interruption Notification case default.");
}

void CDAudioManager::audioSessionInterrupted()
{
    // The flag pairs each beginning with one end, so repeated notices of either kind have no
    // effect.
    if (_interrupted)
        return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext() != nullptr) {
        alcMakeContextCurrent(nullptr);
        // Reading the error clears it, so a leftover one is not blamed on a later call.
        alcGetError(nullptr);
    }
}

// Reactivates the session first and the context second. If activation fails, the context waits for
// the retries, or is restored at once when there is no scheduler to run them.
void CDAudioManager::audioSessionResumed()
{
    if (!_interrupted)
        return;
    // Cleared before the outcome is known, so a second end notice during the retries returns early
    // and does not restart them.
    _interrupted = false;
    if (audioSessionSetActive(true)) {
        restoreContext();
        return;
    }
    // Retried on the scheduler rather than by sleeping: the main thread must
    // keep drawing while the session comes back.
    e2d::Scheduler* scheduler = e2d::DirectorSeam::scheduler();
    if (!scheduler) {
        e2d::log("CDAudioManager: the audio session did not come back; restoring the context anyway");
        restoreContext();
        return;
    }
    // Ten retries at 0.5 seconds allow about five seconds for the session to return.
    _activationRetriesLeft = kActivationRetries;
    scheduler->schedule([this](float) { retryActivation(); }, this, kActivationRetrySeconds, false,
                        kRetryActivationKey);
}

void CDAudioManager::retryActivation()
{
    --_activationRetriesLeft;
    // The count falls from 10 to 0 on the tenth call. Success or the last failure ends the
    // retries, and either way the context is restored.
    if (audioSessionSetActive(true) || _activationRetriesLeft <= 0) {
        if (e2d::Scheduler* scheduler = e2d::DirectorSeam::scheduler())
            scheduler->unschedule(kRetryActivationKey, this);
        restoreContext();
    }
}

void CDAudioManager::restoreContext()
{
    // A context that is already current is left alone. The engine is tested because the
    // interruption observer is registered before the engine exists.
    if (alcGetCurrentContext() == nullptr && _soundEngine && _soundEngine->openALContext()) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        alcGetError(nullptr);
    }
}

void CDAudioManager::badAlContextHandler()
{
    // A bad context during an interruption is treated as its end. That clears the flag, so the
    // real end notice arriving later does nothing.
    if (_interrupted && alcGetCurrentContext() == nullptr)
        audioSessionResumed();
}

/*
 * Plays short sounds through a fixed pool of OpenAL sources fed from a growing table of buffers
 * indexed by sound id. Loading decodes a file and fills a table slot; playing picks a source from
 * a group, attaches the slot's buffer and starts it. Groups divide the pool into ranges, and each
 * source entry carries a lock bit that reserves it for a CDSoundSource. The device is opened at
 * creation and tried again at later loads if that failed. One recursive mutex guards the buffer
 * table, and load progress has its own.
 */
#include "audio/CDSoundEngine.h"

#include "audio/AudioNotificationCenter.h"
#include "audio/AudioOutputDevice.h"
#include "audio/CDAsynchBufferLoader.h"
#include "audio/CDOpenALSupport.h"
#include "audio/CDSoundSource.h"
#include "audio/CDUtilities.h"
#include "base/Log.h"

#include <cstdlib>
#include <thread>

namespace {
// The rate is shared by all engines and may be set from another thread than the one creating an
// engine.
std::mutex s_mixerRateMutex; // guards the two values below
float s_mixerSampleRate = 44100.0f;
bool s_mixerRateSet = false;
} // namespace

// The rate is read only when a context is created, so a call after that has no effect on an engine
// already running.
void CDSoundEngine::setMixerSampleRate(float sampleRate)
{
    std::lock_guard<std::mutex> lock(s_mixerRateMutex);
    s_mixerSampleRate = sampleRate;
    s_mixerRateSet = true;
}

// Engines are made only through a shared pointer, because loadBuffersAsynchronously calls
// shared_from_this, which throws without an owner.
std::shared_ptr<CDSoundEngine> CDSoundEngine::create()
{
    std::shared_ptr<CDSoundEngine> engine(new CDSoundEngine());
    engine->init();
    return engine;
}

CDSoundEngine::CDSoundEngine() = default;

void CDSoundEngine::init()
{
    // The buffer table must have its size before OpenAL starts, since initialisation generates a
    // name for each slot in it.
    setAsynchLoadProgress(0.0f);
    _bufferTotal = BUFFERS_AT_START;
    _buffers.assign(size_t(_bufferTotal), BufferInfo());
    _lazyInitOpenAL();
}

// Does nothing once the engine functions, so each load can call it to retry a device that was not
// there before. On success all sources form one group, group 0.
void CDSoundEngine::_lazyInitOpenAL()
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (_functioning)
        return;
    if (_initOpenAL()) {
        const int all = _sourceTotal;
        _setUpSourceGroups(&all, 1);
        _functioning = true;
        _preMuteGain = masterGain();
        _mute = false;
        _enabled = true;
        _testGetGain();
    }
}

// Returns false only when there is no device. A device that gives no context still counts as
// success, which is why the loading code checks the context separately.
bool CDSoundEngine::_initOpenAL()
{
    _context = nullptr;
    float rate = 44100.0f;
    {
        std::lock_guard<std::mutex> lock(s_mixerRateMutex);
        if (s_mixerRateSet)
            rate = s_mixerSampleRate;
        else
            s_mixerSampleRate = rate;
    }
    // Asked at every buffer load while off: the device's gate answers at
    // once, and says that there is none only once.
    if (!_device)
        _device = e2d::AudioOutputDevice::open();
    if (!_device)
        return false;
    // This OpenAL takes the mixer rate as a context attribute.
    const ALCint attributes[] = {ALC_FREQUENCY, ALCint(rate), 0};
    _context = alcCreateContext(_device, attributes);
    if (_context) {
        alcMakeContextCurrent(_context);
        _generateBuffers(0, _bufferTotal - 1);
        _generateSources();
    }
    alGetError();
    return true;
}

// The number of sources a device offers is not known beforehand, so they are requested one at a
// time until one fails. The working ones therefore fill the front of the table, and loops can run
// from 0 to _sourceTotal.
void CDSoundEngine::_generateSources()
{
    _sources.assign(SOURCE_LIMIT, SourceInfo());
    _sourceTotal = 0;
    alGetError();
    for (int n = 0; n < SOURCE_LIMIT; ++n) {
        alGenSources(1, &_sources[size_t(n)].sourceId);
        if (alGetError() != AL_NO_ERROR)
            break;
        alSourcei(_sources[size_t(n)].sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            // The name exists: delete it so nothing leaks, and stop here.
            alDeleteSources(1, &_sources[size_t(n)].sourceId);
            break;
        }
        _sources[size_t(n)].usable = true;
        _sourceTotal = n + 1;
    }
}

// Both indexes are inclusive. A slot whose name can not be generated is marked failed with id 0,
// which the destructor skips.
void CDSoundEngine::_generateBuffers(int startIndex, int endIndex)
{
    if (_buffers.empty())
        return;
    alGetError();
    for (int i = startIndex; i <= endIndex; ++i) {
        BufferInfo& info = _buffers[size_t(i)];
        alGenBuffers(1, &info.bufferId);
        info.bufferData = nullptr;
        info.bufferState = alGetError() == AL_NO_ERROR ? BUFFER_EMPTY : BUFFER_FAILED;
        if (info.bufferState == BUFFER_FAILED)
            info.bufferId = 0;
    }
}

// The total changes only after the vector has grown, so running out of memory leaves the table and
// its count as they were. Growing may move the entries, so no reference to one may be held across
// this call.
bool CDSoundEngine::_resizeBuffers(int increment)
{
    try {
        _buffers.resize(size_t(_bufferTotal + increment));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int oldTotal = _bufferTotal;
    _bufferTotal += increment;
    if (_context)
        _generateBuffers(oldTotal, _bufferTotal - 1);
    return true;
}

bool CDSoundEngine::loadBufferFromData(int soundId, void* soundData, ALenum format, ALsizei size, ALsizei freq)
{
    // The mutex has to be recursive: _lazyInitOpenAL and unloadBuffer lock it again while this
    // method holds it.
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    _lazyInitOpenAL();
    if (!_functioning || soundId < 0)
        return false;
    if (!_context) {
        // A device without a context has no buffers to fill.
        return false;
    }
    if (soundId >= _bufferTotal) {
        // Growth goes in whole steps until the id fits. With 100 slots and a step of 50, id 210
        // needs an increment of 150, giving 250 slots.
        int increment = BUFFER_GROWTH;
        while (_bufferTotal + increment <= soundId)
            increment += BUFFER_GROWTH;
        if (!_resizeBuffers(increment))
            return false;
    }
    BufferInfo& info = _buffers[size_t(soundId)];
    // Null data, as from a file that could not be decoded, marks the slot failed so that playSound
    // refuses it.
    if (!soundData) {
        info.bufferState = BUFFER_FAILED;
        return false;
    }
    // A loaded or failed slot is first given a fresh buffer name; only an empty one can be filled
    // directly.
    if (info.bufferState != BUFFER_EMPTY && !unloadBuffer(soundId))
        return false;
    alGetError();
    alBufferData(info.bufferId, format, soundData, size, freq);
    // Errors are sticky in OpenAL, so the state is cleared before the call and read right after
    // it; otherwise an older error would be blamed on this upload.
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        info.bufferState = BUFFER_FAILED;
        return false;
    }
    info.format = format;
    info.sizeInBytes = size;
    info.frequencyInHertz = freq;
    info.bufferState = BUFFER_LOADED;
    return true;
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    // The file is decoded before the buffer mutex is taken, so a slow read does not hold up
    // playSound on another thread.
    const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) {
        e2d::log("CDSoundEngine: refused an empty sound file path for buffer %d", soundId);
        return false;
    }
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei freq = 0;
    void* data = loadOpenALAudioData(path, &size, &format, &freq);
    const bool result = loadBufferFromData(soundId, data, format, size, freq);
    // alBufferData copies the samples, so the block can be freed whether or not the load worked.
    // Freeing null is allowed.
    std::free(data);
    return result;
}

void CDSoundEngine::loadBuffersAsynchronously(std::vector<CDBufferLoadRequest> loadRequests)
{
    std::lock_guard<std::mutex> lock(_engineMutex);
    // Progress is reset before the thread starts, so the reset can not overwrite anything the
    // thread reports.
    setAsynchLoadProgress(0.0f);
    auto loader = std::make_shared<CDAsynchBufferLoader>(std::move(loadRequests), shared_from_this());
    // The loader keeps the engine alive until it is done.
    std::thread([loader]() { loader->main(); }).detach();
}

// Empties a slot but keeps it usable by generating a new name in place of the deleted one. An id
// outside the table, or no context, gives false.
bool CDSoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= _bufferTotal || !_context)
        return false;
    BufferInfo& info = _buffers[size_t(soundId)];
    // OpenAL refuses to delete a buffer that is attached to a source, so each source recorded as
    // using it is stopped and detached first.
    for (int i = 0; i < _sourceTotal; ++i) {
        SourceInfo& source = _sources[size_t(i)];
        if (source.attachedBufferId == info.bufferId) {
            alGetError();
            alSourceStop(source.sourceId);
            alSourcei(source.sourceId, AL_BUFFER, 0);
            _lastErrorCode = alGetError();
            if (_lastErrorCode == AL_NO_ERROR)
                source.attachedBufferId = 0;
        }
    }
    alGetError();
    alDeleteBuffers(1, &info.bufferId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        info.bufferState = BUFFER_FAILED;
        return false;
    }
    alGenBuffers(1, &info.bufferId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        info.bufferState = BUFFER_FAILED;
        return false;
    }
    info.bufferState = BUFFER_EMPTY;
    return true;
}

// True only for a slot that holds sound data; an id outside the table is simply not valid.
bool CDSoundEngine::validateBufferId(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return soundId >= 0 && soundId < _bufferTotal && _buffers[size_t(soundId)].bufferState == BUFFER_LOADED;
}

int CDSoundEngine::bufferState(int soundId) const
{
    // The method is const but the mutex is not mutable, hence the cast. An id outside the table
    // gives -1.
    std::lock_guard<std::recursive_mutex> lock(const_cast<CDSoundEngine*>(this)->_mutexBufferLoad);
    if (soundId < 0 || soundId >= _bufferTotal)
        return -1;
    return _buffers[size_t(soundId)].bufferState;
}

float CDSoundEngine::bufferDurationInSeconds(int soundId)
{
    if (!validateBufferId(soundId))
        return -1.0f;
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    const BufferInfo& info = _buffers[size_t(soundId)];
    // The factor is one over the bytes per frame. For 16-bit stereo, 176400 bytes at 44100 Hz give
    // 0.25 * 176400 / 44100 = 1 second. An unknown format keeps 0, so its duration is 0.
    float factor = 0.0f;
    switch (info.format) {
    case AL_FORMAT_MONO8:
        factor = 1.0f;
        break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        factor = 0.5f;
        break;
    case AL_FORMAT_STEREO16:
        factor = 0.25f;
        break;
    default:
        break;
    }
    if (info.frequencyInHertz <= 0)
        return 0.0f;
    return factor * float(info.sizeInBytes) / float(info.frequencyInHertz);
}

ALsizei CDSoundEngine::bufferSizeInBytes(int soundId)
{
    if (!validateBufferId(soundId))
        return -1;
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return _buffers[size_t(soundId)].sizeInBytes;
}

ALsizei CDSoundEngine::bufferFrequencyInHertz(int soundId)
{
    if (!validateBufferId(soundId))
        return -1;
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return _buffers[size_t(soundId)].frequencyInHertz;
}

// Hands out consecutive ranges of the source pool, one per group. With 32 sources, the sizes 8, 16
// and 16 become 8, 16 and 8, and any further group would be empty. A negative size counts as 0.
bool CDSoundEngine::_setUpSourceGroups(const int* definitions, int total)
{
    if (total < 0)
        return false;
    _sourceGroups.assign(size_t(total), SourceGroup());
    int base = 0;
    for (int i = 0; i < total; ++i) {
        SourceGroup& group = _sourceGroups[size_t(i)];
        // Groups beyond the generated sources would name sources that do not exist.
        int size = definitions[i] < 0 ? 0 : definitions[i];
        if (base + size > _sourceTotal)
            size = _sourceTotal - base > 0 ? _sourceTotal - base : 0;
        group.totalSources = size;
        group.sourceStatuses.resize(size_t(size));
        // An entry holds the source index shifted left by one, with the lock bit lowest: source 5
        // is 10 when free and 11 when locked.
        for (int j = 0; j < size; ++j)
            group.sourceStatuses[size_t(j)] = (base + j) << 1;
        base += size;
    }
    return true;
}

bool CDSoundEngine::_redefineSourceGroups(const int* definitions, int total)
{
    // Sounds are stopped before the groups go, so none plays on from a source that now belongs to
    // another group.
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        _freeSourceGroups();
    }
    return _setUpSourceGroups(definitions, total);
}

void CDSoundEngine::_freeSourceGroups()
{
    _sourceGroups.clear();
}

void CDSoundEngine::defineSourceGroups(const std::vector<int>& sourceGroupDefinitions)
{
    _redefineSourceGroups(sourceGroupDefinitions.data(), int(sourceGroupDefinitions.size()));
}

void CDSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, int total)
{
    if (!sourceGroupDefinitions && total > 0)
        return;
    _redefineSourceGroups(sourceGroupDefinitions, total);
}

// In a non-interruptible group the search passes over sources that are playing; otherwise a new
// sound may cut off an older one.
void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible)
{
    if (validGroup(sourceGroupId))
        _sourceGroups[size_t(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    if (!validGroup(sourceGroupId))
        return;
    // The flag is stored as given: true blocks the group.
    _sourceGroups[size_t(sourceGroupId)].blocked = enabled;
    if (enabled)
        stopSourceGroup(sourceGroupId);
}

// Answers the stored flag, so true means that playSound refuses the group. An invalid group gives
// false.
bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId)
{
    return validGroup(sourceGroupId) && _sourceGroups[size_t(sourceGroupId)].blocked;
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId)
{
    if (!_functioning || !validGroup(sourceGroupId))
        return;
    // The shift drops the lock bit, so sources held by a CDSoundSource are stopped too.
    for (int status : _sourceGroups[size_t(sourceGroupId)].sourceStatuses)
        alSourceStop(_sources[size_t(status >> 1)].sourceId);
    alGetError();
}

// Searches the group in a circle, starting after the source handed out last, so reuse falls on the
// one given out longest ago. With three sources, a start at 2 and source 2 locked, it takes 0 and
// begins at 1 next time. The result is an index into the source table, not an OpenAL name.
ALuint CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId)
{
    if (!validGroup(sourceGroupId))
        return kCDNoSourceCode;
    SourceGroup& group = _sourceGroups[size_t(sourceGroupId)];
    if (group.totalSources <= 0)
        return kCDNoSourceCode;
    group.scanIndex = group.nextIndex;
    const int start = group.scanIndex;
    do {
        const int status = group.sourceStatuses[size_t(group.scanIndex)];
        if ((status & 1) == 0) {
            const int candidate = status >> 1;
            bool take = true;
            if (group.nonInterruptible) {
                ALint state = 0;
                alGetSourcei(_sources[size_t(candidate)].sourceId, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
            if (take) {
                group.nextIndex = group.scanIndex + 1 >= group.totalSources ? 0 : group.scanIndex + 1;
                return ALuint(candidate);
            }
        }
        // The index wraps at the end of the group, and the loop ends on returning to the start, so
        // a group with nothing to offer is scanned once and gives kCDNoSourceCode.
        group.scanIndex = group.scanIndex + 1 >= group.totalSources ? 0 : group.scanIndex + 1;
    } while (group.scanIndex != start);
    return kCDNoSourceCode;
}

// Returns the OpenAL source name, which stopSound, pauseSound and resumeSound accept. kCDMuteCode
// means the request was refused before a source was sought; kCDNoSourceCode means no source was
// free or starting it failed.
ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    // Ids and groups come from the buffer manager and group 0; anything else
    // is refused rather than read past the tables.
    if (!_enabled || !_functioning || soundId < 0 || soundId >= _bufferTotal || !validGroup(sourceGroupId) ||
        _buffers[size_t(soundId)].bufferState != BUFFER_LOADED || _sourceGroups[size_t(sourceGroupId)].blocked)
        return kCDMuteCode;
    const ALuint sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == kCDNoSourceCode)
        return kCDNoSourceCode;
    SourceInfo& source = _sources[sourceIndex];
    const ALuint bufferName = _buffers[size_t(soundId)].bufferId;

    alGetError();
    ALint state = 0;
    alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
    // OpenAL does not let the buffer of a playing source be changed, so a source taken from an
    // older sound is stopped first.
    if (state == AL_PLAYING)
        alSourceStop(source.sourceId);
    alSourcei(source.sourceId, AL_BUFFER, ALint(bufferName));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan is the source's x position, with the other two coordinates at 0.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    // Clears errors from the settings above, so that an odd pitch or gain does not make the play
    // look failed.
    alGetError();

    alSourcePlay(source.sourceId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode == AL_NO_ERROR) {
        // This record is what unloadBuffer searches to find the sources it must detach.
        source.attachedBufferId = bufferName;
        return source.sourceId;
    }
    // A failed start with no current context is announced to observers, as no sound can start
    // until a context is current again.
    if (alcGetCurrentContext() == nullptr)
        e2d::AudioNotificationCenter::shared().post(kCDN_BadAlContext);
    return kCDNoSourceCode;
}

std::shared_ptr<CDSoundSource> CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    if (!_functioning)
        return nullptr;
    const ALuint sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == kCDNoSourceCode)
        return nullptr;
    auto soundSource = std::make_shared<CDSoundSource>(_sources[sourceIndex].sourceId, int(sourceIndex), this);
    // The lock takes the source out of the rotation, so playSound can not pick it while the
    // CDSoundSource holds it.
    _lockSource(int(sourceIndex), true);
    if (!_soundSourceAttachToBuffer(soundSource.get(), soundId))
        return nullptr; // its destruction unlocks the source again
    soundSource->setPitch(1.0f);
    soundSource->setPan(0.0f);
    soundSource->setGain(1.0f);
    soundSource->setLooping(false);
    return soundSource;
}

void CDSoundEngine::_lockSource(int sourceIndex, bool lock)
{
    // A source belongs to at most one group, so the search ends at the first match. One outside
    // all groups is left alone.
    for (SourceGroup& group : _sourceGroups) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= _bufferTotal)
        return false;
    const ALuint sourceId = soundSource->sourceId();
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        alSourceStop(sourceId);
    alGetError();
    alSourcei(sourceId, AL_BUFFER, ALint(_buffers[size_t(soundId)].bufferId));
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR)
        return false;
    // The engine's record and the sound source's id change only after OpenAL accepted the buffer,
    // so a failure leaves both as they were.
    _sources[size_t(soundSource->sourceIndex())].attachedBufferId = _buffers[size_t(soundId)].bufferId;
    soundSource->_soundId = soundId;
    return true;
}

// Clears the lock bit, so the source can be picked for other sounds again.
void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource)
{
    _lockSource(soundSource->sourceIndex(), false);
}

void CDSoundEngine::stopSound(ALuint sourceId)
{
    if (!_functioning)
        return;
    alSourceStop(sourceId);
    alGetError();
}

void CDSoundEngine::pauseSound(ALuint sourceId)
{
    if (!_functioning)
        return;
    alSourcePause(sourceId);
    alGetError();
}

void CDSoundEngine::resumeSound(ALuint sourceId)
{
    if (!_functioning)
        return;
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Only a paused source is started: playing a stopped one would begin its sound again, and
    // playing a running one would restart it. resumeAllSounds relies on this to leave finished
    // sounds alone.
    if (state == AL_PAUSED)
        alSourcePlay(sourceId);
    alGetError();
}

void CDSoundEngine::stopAllSounds()
{
    for (int i = 0; i < _sourceTotal; ++i)
        alSourceStop(_sources[size_t(i)].sourceId);
    alGetError();
}

void CDSoundEngine::pauseAllSounds()
{
    for (int i = 0; i < _sourceTotal; ++i)
        pauseSound(_sources[size_t(i)].sourceId);
    alGetError();
}

void CDSoundEngine::resumeAllSounds()
{
    for (int i = 0; i < _sourceTotal; ++i)
        resumeSound(_sources[size_t(i)].sourceId);
    alGetError();
}

// While muted the listener's gain is 0, so the remembered gain is returned instead.
float CDSoundEngine::masterGain()
{
    if (_mute)
        return _preMuteGain;
    float gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float gain)
{
    // A gain set while muted is only remembered and takes effect when the mute ends.
    if (_mute)
        _preMuteGain = gain;
    else
        alListenerf(AL_GAIN, gain);
}

void CDSoundEngine::setMute(bool mute)
{
    if (mute == _mute)
        return;
    // The order matters both ways. The gain is saved before the flag is set, as masterGain would
    // otherwise return the old saved value; the flag is cleared before the gain is restored, as
    // setMasterGain would otherwise only store it.
    if (mute) {
        _preMuteGain = masterGain();
        alListenerf(AL_GAIN, 0.0f);
        _mute = true;
    } else {
        _mute = false;
        setMasterGain(_preMuteGain);
    }
}

void CDSoundEngine::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    // Disabling stops what is playing, and playSound then answers kCDMuteCode until the engine is
    // enabled again.
    if (!_enabled)
        stopAllSounds();
}

// Progress has its own mutex, so reading it does not wait for a buffer load in progress.
float CDSoundEngine::asynchLoadProgress() const
{
    std::lock_guard<std::mutex> lock(_progressMutex);
    return _asynchLoadProgress;
}

void CDSoundEngine::setAsynchLoadProgress(float progress)
{
    std::lock_guard<std::mutex> lock(_progressMutex);
    _asynchLoadProgress = progress;
}

// Checks that a source gain can be read back by writing 0, then 0.7, and comparing. The first
// write makes sure that a value left from before can not pass the test. Source 0 keeps 0.7, but
// playSound sets the gain before each start.
void CDSoundEngine::_testGetGain()
{
    if (_sourceTotal == 0) {
        _getGainWorks = false;
        return;
    }
    const ALuint source = _sources[0].sourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    float gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    _getGainWorks = gain == 0.7f;
}

// Tears down in order of dependence: sources release their buffers and go first, then the buffers,
// the context and the device.
CDSoundEngine::~CDSoundEngine()
{
    stopAllSounds();
    _freeSourceGroups();
    for (int i = 0; i < _sourceTotal; ++i) {
        alSourcei(_sources[size_t(i)].sourceId, AL_BUFFER, 0);
        alDeleteSources(1, &_sources[size_t(i)].sourceId);
        _lastErrorCode = alGetError();
    }
    if (_context) {
        // Slots whose name could not be generated hold id 0 and have nothing to delete.
        for (BufferInfo& info : _buffers) {
            if (info.bufferId != 0)
                alDeleteBuffers(1, &info.bufferId);
        }
    }
    alGetError();
    _buffers.clear();
    if (_context) {
        // A context should not be current when it is destroyed, but another engine's current
        // context is left in place.
        if (alcGetCurrentContext() == _context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
        _context = nullptr;
    }
    // The device goes last, because it can not be closed while it still has a context.
    if (_device) {
        alcCloseDevice(_device);
        _device = nullptr;
    }
    _sources.clear();
}

#pragma once
// Short sounds through OpenAL: at most 32 sources made at start, a growable
// table of buffers addressed by small integer ids (64 entries at first, grown
// in steps of 16), and source groups that decide which source the next sound
// takes. Playing an effect allocates nothing.
//
// Threads: buffer loads (synchronous or asynchronous) run under the
// buffer-load mutex; loadBuffersAsynchronously under the engine mutex.
// Everything else is main-thread only and takes no lock.

#include "audio/CDAudioInterruptProtocol.h"
#include "audio/CDBufferLoadRequest.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDSoundSource;

// Returned instead of a source name: playback refused, or no source/failed.
constexpr ALuint kCDMuteCode = 0xFEEDBAB;
constexpr ALuint kCDNoSourceCode = 0xFEEDFAC;

class CDSoundEngine : public CDAudioInterruptProtocol, public std::enable_shared_from_this<CDSoundEngine> {
public:
    static constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";
    static constexpr const char* kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";
    static constexpr int SOURCE_LIMIT = 32;
    static constexpr int BUFFERS_AT_START = 64;
    static constexpr int BUFFER_GROWTH = 16;

    enum BufferState { BUFFER_EMPTY = 0, BUFFER_LOADED = 1, BUFFER_FAILED = 2 };

    // Used by the next OpenAL start (44,100 Hz when never set).
    static void setMixerSampleRate(float sampleRate);

    static std::shared_ptr<CDSoundEngine> create();
    ~CDSoundEngine() override;
    CDSoundEngine(const CDSoundEngine&) = delete;
    CDSoundEngine& operator=(const CDSoundEngine&) = delete;

    // Buffers.
    bool loadBufferFromData(int soundId, void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool loadBuffer(int soundId, const std::string& filePath);
    void loadBuffersAsynchronously(std::vector<CDBufferLoadRequest> loadRequests);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId);
    float bufferDurationInSeconds(int soundId);
    ALsizei bufferSizeInBytes(int soundId);
    ALsizei bufferFrequencyInHertz(int soundId);

    // Groups.
    void defineSourceGroups(const std::vector<int>& sourceGroupDefinitions);
    void defineSourceGroups(const int* sourceGroupDefinitions, int total);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId);
    void stopSourceGroup(int sourceGroupId);

    // Playing. Effects are addressed by the OpenAL source name they got.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    std::shared_ptr<CDSoundSource> soundSourceForSound(int soundId, int sourceGroupId);
    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();

    // Levels.
    float masterGain();
    void setMasterGain(float gain);
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    ALCcontext* openALContext() const { return _context; }
    ALenum lastErrorCode() const { return _lastErrorCode; }
    bool functioning() const { return _functioning; }
    float asynchLoadProgress() const;
    void setAsynchLoadProgress(float progress);
    bool getGainWorks() const { return _getGainWorks; }
    int sourceTotal() const { return _sourceTotal; }
    int sourceGroupTotal() const { return int(_sourceGroups.size()); }
    int bufferTotal() const { return _bufferTotal; }
    int bufferState(int soundId) const;

    // Used by CDSoundSource.
    bool _soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(CDSoundSource* soundSource);

private:
    struct BufferInfo {
        ALuint bufferId = 0;
        int bufferState = BUFFER_EMPTY;
        void* bufferData = nullptr;
        ALenum format = 0;
        ALsizei sizeInBytes = 0;
        ALsizei frequencyInHertz = 0;
    };
    struct SourceInfo {
        bool usable = false;
        ALuint sourceId = 0;
        ALuint attachedBufferId = 0;
    };
    struct SourceGroup {
        int nextIndex = 0;
        int scanIndex = 0;
        int totalSources = 0;
        bool blocked = false;
        bool nonInterruptible = false;
        std::vector<int> sourceStatuses; // index << 1, bit 0 set while locked
    };

    CDSoundEngine();
    void init();
    bool _initOpenAL();
    void _lazyInitOpenAL();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    bool _resizeBuffers(int increment);
    bool _setUpSourceGroups(const int* definitions, int total);
    bool _redefineSourceGroups(const int* definitions, int total);
    void _freeSourceGroups();
    ALuint _getSourceIndexForSourceGroup(int sourceGroupId);
    void _lockSource(int sourceIndex, bool lock);
    void _testGetGain();
    bool validGroup(int sourceGroupId) const { return sourceGroupId >= 0 && sourceGroupId < int(_sourceGroups.size()); }

    std::vector<BufferInfo> _buffers;
    std::vector<SourceInfo> _sources;
    std::vector<SourceGroup> _sourceGroups;
    ALCcontext* _context = nullptr;
    ALCdevice* _device = nullptr;
    float _preMuteGain = 1.0f;
    // Serialises buffer loads; main-thread reads of the buffer table take it
    // too, because an asynchronous load may grow the table under them.
    std::recursive_mutex _mutexBufferLoad;
    std::mutex _engineMutex; // serialises asynchronous load requests
    bool _mute = false;
    bool _enabled = true;
    ALenum _lastErrorCode = AL_NO_ERROR;
    bool _functioning = false;
    float _asynchLoadProgress = 0.0f; // guarded by _progressMutex
    mutable std::mutex _progressMutex;
    bool _getGainWorks = false;
    int _sourceTotal = 0;
    int _bufferTotal = BUFFERS_AT_START;
};

#pragma once
// One long sound (music) played by a file player: load a file, play, pause,
// resume, rewind, loop count, volume with mute, and an enabled switch. A file
// the player can not open leaves the source loaded but without a player, so
// every later call does nothing and isPlaying answers false.
// Main thread only; the finish notice arrives on the main thread.

#include "audio/CDAudioInterruptProtocol.h"
#include "audio/LongSoundPlayer.h"

#include <cstdint>
#include <memory>
#include <string>

class CDLongAudioSourceDelegate;

class CDLongAudioSource : public CDAudioInterruptProtocol {
public:
    CDLongAudioSource();
    ~CDLongAudioSource() override;
    CDLongAudioSource(const CDLongAudioSource&) = delete;
    CDLongAudioSource& operator=(const CDLongAudioSource&) = delete;

    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    void rewind();
    void resume();
    bool isPlaying();

    e2d::LongSoundPlayer* audioSourcePlayer() const { return _player.get(); }
    const std::string& audioSourceFilePath() const { return _filePath; }
    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    int state() const { return _state; }
    int64_t numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loops);
    float volume() const { return _volume; }
    void setVolume(float volume);
    CDLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    // The player's notices.
    void audioPlayerDidFinishPlaying(bool successfully);
    void audioPlayerBeginInterruption();
    void audioPlayerEndInterruption();

private:
    std::unique_ptr<e2d::LongSoundPlayer> _player;
    std::string _filePath;
    int64_t _numberOfLoops = 0;
    float _volume = 1.0f;
    CDLongAudioSourceDelegate* _delegate = nullptr;
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    bool _interruptedWhilePlaying = false;
    int _state = 0;
    // Finish notices handed back to the main thread check it first.
    std::shared_ptr<bool> _alive;
};

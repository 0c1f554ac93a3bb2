#pragma once
// Turns one sound file into interleaved signed 16-bit PCM at the file's own
// sample rate and channel count (mono or stereo only). One decoder per decode;
// a decoder is used by one thread at a time.

#include "audio/SoundFile.h"

#include <cstdint>

namespace e2d {
namespace experimental {

class AudioDecoder {
public:
    // A frame number no call may use.
    static constexpr uint32_t INVALID_FRAME_INDEX = UINT32_MAX;

    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    bool open(const char* path);
    void close();
    bool isOpened() const { return _isOpened; }

    // One read of the file: frames delivered, 0 on any failure or at the end.
    uint32_t read(uint32_t framesToRead, char* pcmBuf);
    // Reads until framesToRead frames came or a read gave none; the rest of
    // the requested size is zeroed. Returns the frames actually read.
    uint32_t readFixedFrames(uint32_t framesToRead, char* pcmBuf);
    bool seek(uint32_t frameOffset);

    uint32_t getTotalFrames() const { return _totalFrames; }
    uint32_t getBytesPerFrame() const { return _bytesPerFrame; }
    uint32_t getSampleRate() const { return _sampleRate; }
    uint32_t getChannelCount() const { return _channelCount; }

private:
    bool _isOpened = false;
    SoundFile _file;
    uint32_t _totalFrames = 0;
    uint32_t _bytesPerFrame = 0;
    uint32_t _sampleRate = 0;
    uint32_t _channelCount = 0;
};

} // namespace experimental
} // namespace e2d

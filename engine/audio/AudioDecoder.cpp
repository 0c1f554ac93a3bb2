/*
 * Wraps a sound file as a 16-bit PCM reader that is either fully open or fully reset. open fills
 * the format fields, which the reading methods rely on, and a failed open or a close sets them
 * back to zero; read reports failure and end of file alike as 0 frames.
 */
#include "audio/AudioDecoder.h"

#include "base/Log.h"

#include <cstdio>
#include <cstring>

namespace e2d {
namespace experimental {

AudioDecoder::~AudioDecoder()
{
    close();
}

bool AudioDecoder::open(const char* path)
{
    // Lets one decoder be opened again and again; whatever fails below, no value of the previous
    // file is left.
    close();
    if (path == nullptr || std::strlen(path) == 0) {
        std::puts("E/AudioDecoder (56): (path == nullptr || strlen(path) == 0) failed, message: Invalid path!");
        return false;
    }
    // The sound file names the file and why in its own line; a second line
    // here would only repeat that it failed.
    if (_file.open(path) != 0) {
        close();
        return false;
    }
    const SoundFile::DataFormat& format = _file.fileDataFormat();
    if (format.channelsPerFrame > 2) {
        log("AudioDecoder: refused %s: %u channels (at most two: mono or stereo)", path, format.channelsPerFrame);
        close();
        return false;
    }
    _sampleRate = uint32_t(format.sampleRate);
    _channelCount = format.channelsPerFrame;
    // Two bytes per sample: 2 per frame for mono, 4 for stereo.
    _bytesPerFrame = 2 * _channelCount;

    int64_t totalFrames = _file.lengthFrames();
    if (totalFrames <= 0) {
        std::printf("E/AudioDecoder (98): (totalFrames <= 0) failed, message: Total frames is 0, it's an invalid "
                    "audio file: %s\n",
                    path);
        close();
        return false;
    }
    // SoundFile bounds the length well below 2^32 frames.
    _totalFrames = uint32_t(totalFrames);
    _isOpened = true;
    return true;
}

void AudioDecoder::close()
{
    _file.close();
    _isOpened = false;
    _totalFrames = 0;
    _bytesPerFrame = 0;
    _sampleRate = 0;
    _channelCount = 0;
}

uint32_t AudioDecoder::read(uint32_t framesToRead, char* pcmBuf)
{
    if (!isOpened()) {
        std::puts("E/AudioDecoder (135): (!isOpened()) failed, message: decoder isn't openned");
        return 0;
    }
    if (framesToRead == 0) {
        std::puts("E/AudioDecoder (137): (framesToRead == 0) failed, message: frameToRead is 0");
        return 0;
    }
    if (framesToRead == INVALID_FRAME_INDEX) {
        std::puts("E/AudioDecoder (136): (framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is "
                  "INVALID_FRAME_INDEX");
        return 0;
    }
    if (pcmBuf == nullptr) {
        std::puts("E/AudioDecoder (138): (pcmBuf == nullptr) failed, message: pcmBuf is nullptr");
        return 0;
    }
    long got = _file.readFrames16(framesToRead, reinterpret_cast<int16_t*>(pcmBuf));
    // A negative result becomes 0, so it cannot turn into a huge unsigned count.
    return got > 0 ? uint32_t(got) : 0;
}

// Asks again for what is missing, since one read may deliver less. With 4410 stereo frames wanted
// and 4000 delivered, the last 410 * 4 = 1640 bytes are zeroed, so the caller can queue the chunk
// at its full size.
uint32_t AudioDecoder::readFixedFrames(uint32_t framesToRead, char* pcmBuf)
{
    uint32_t done = 0;
    while (done < framesToRead) {
        uint32_t got = read(framesToRead - done, pcmBuf + size_t(done) * _bytesPerFrame);
        if (got == 0)
            break;
        done += got;
    }
    // On a closed decoder _bytesPerFrame is 0 and the buffer is left as it was.
    if (done < framesToRead && pcmBuf != nullptr && _bytesPerFrame != 0)
        std::memset(pcmBuf + size_t(done) * _bytesPerFrame, 0, size_t(framesToRead - done) * _bytesPerFrame);
    return done;
}

// The offset is not checked against _totalFrames: AudioCache seeks to exactly that frame to look
// for surplus ones.
bool AudioDecoder::seek(uint32_t frameOffset)
{
    if (!isOpened()) {
        std::puts("E/AudioDecoder (178): (!isOpened()) failed, message: decoder isn't openned");
        return false;
    }
    if (frameOffset == INVALID_FRAME_INDEX) {
        std::puts("E/AudioDecoder (179): (frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is "
                  "INVALID_FRAME_INDEX");
        return false;
    }
    return _file.seekFrame(frameOffset);
}

} // namespace experimental
} // namespace e2d

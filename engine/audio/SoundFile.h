#pragma once
// Our own small audio-file service over libsndfile, shaped like the platform
// file services the audio code was written against: open a file, read its
// stored data format, then either pull converted 16-bit interleaved frames
// (the converter path) or the stored sample bytes as they are (the
// uncompressed path).
//
// Files are outside bytes: every size the file claims is checked before it
// is used, so a header that lies can not make a caller allocate or multiply
// past what it can hold. Only a regular file is opened (a FIFO or a device
// is refused at once, never waited on). Refusals log one line naming the
// file and the reason.
// One object per thread; distinct objects may be used on distinct threads.

#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace e2d {

class SoundFile {
public:
    // Most frames a file may claim (about 6 hours at 48 kHz); more is taken
    // for a corrupt header.
    static constexpr int64_t MAX_FRAMES = int64_t(1) << 30;
    static constexpr unsigned MAX_CHANNELS = 64;
    static constexpr double MAX_SAMPLE_RATE = 768000.0;

    struct DataFormat {
        double sampleRate = 0.0;
        unsigned channelsPerFrame = 0;
        unsigned bitsPerChannel = 0; // 0 for compressed or unknown encodings
        bool linearPCM = false;      // integer or float samples stored as they are
        bool floatingPoint = false;
        bool bigEndian = false;
        bool unsignedSamples = false; // 8-bit WAV stores unsigned bytes
    };

    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // 0 on success; otherwise a non-zero status (the library's error number,
    // or -1 for a file whose header is out of bounds).
    long open(const std::string& path);
    void close();
    bool isOpen() const { return _file != nullptr; }

    const DataFormat& fileDataFormat() const { return _format; }
    int64_t lengthFrames() const { return _frames; }

    // Converter path: up to `frames` frames of signed 16-bit interleaved
    // samples. Returns frames delivered (0 at the end), -1 on a read error.
    long readFrames16(uint32_t frames, int16_t* out);
    bool seekFrame(int64_t frame);

    // Uncompressed path: the byte count of the stored samples, and a read of
    // them as stored. Only meaningful when fileDataFormat().linearPCM.
    uint64_t audioDataByteCount() const;
    long readBytes(uint64_t count, void* out);

private:
    SNDFILE* _file = nullptr;
    DataFormat _format;
    int64_t _frames = 0;
    int _bytesPerSample = 0;
    std::string _path;
};

} // namespace e2d

/*
 * Decodes a sound file into one zero-filled heap block and reports its size, OpenAL format and
 * sample rate through optional pointers. The entry function looks only at the path's extension and
 * passes the work to one of two readers. Both clear the outputs first, check the format and size
 * before allocating, and free the block if reading fails. So a null result comes with zeroed
 * outputs.
 */
#include "audio/CDOpenALSupport.h"

#include "audio/SoundFile.h"
#include "base/Log.h"

#include <cctype>
#include <cstdlib>

using e2d::SoundFile;

namespace {

// The extension of the last path component, without the dot; "" when none.
std::string cdPathExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A leading dot marks a hidden name, not an extension, and a trailing dot has nothing after
    // it. So "fx/hit.WAV" gives "WAV", while "fx.d/hit", ".wav" and "hit." give "".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return std::string();
    return name.substr(dot + 1);
}

bool cdIsWavExtension(const std::string& extension)
{
    if (extension.size() != 3)
        return false;
    std::string lower;
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold for bytes above 127.
    for (char ch : extension)
        lower.push_back(char(std::tolower(static_cast<unsigned char>(ch))));
    return lower == "wav";
}

void cdClearOutputs(ALsizei* size, ALenum* format, ALsizei* rate)
{
    if (size)
        *size = 0;
    if (format)
        *format = 0;
    if (rate)
        *rate = 0;
}

} // namespace

void* loadOpenALAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate)
{
    const std::string extension = cdPathExtension(path);
    if (!extension.empty() && !cdIsWavExtension(extension))
        return loadPcmFromExtAudioFile(path, outDataSize, outDataFormat, outSampleRate);
    return loadPcmFromAudioFile(path, outDataSize, outDataFormat, outSampleRate);
}

void* loadPcmFromAudioFile(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate)
{
    cdClearOutputs(outDataSize, outDataFormat, outSampleRate);
    SoundFile file;
    if (file.open(path) != 0)
        return nullptr;
    const SoundFile::DataFormat& format = file.fileDataFormat();
    const char* problem = nullptr;
    if (format.channelsPerFrame > 2)
        problem = "more than two channels";
    else if (!format.linearPCM || format.floatingPoint)
        problem = "not linear integer PCM";
    else if (format.bigEndian)
        problem = "big-endian samples";
    else if (format.bitsPerChannel != 8 && format.bitsPerChannel != 16)
        problem = "neither 8 nor 16 bits per sample";
    const uint64_t byteCount = file.audioDataByteCount();
    // The limit also keeps the later casts to ALsizei in range, as 64 MiB fits a 32-bit signed
    // integer.
    if (!problem && byteCount > CD_MAX_PCM_BYTES)
        problem = "too large";
    if (problem) {
        e2d::log("loadPcmFromAudioFile: refused %s: %s", path.c_str(), problem);
        return nullptr;
    }
    // At least one byte is allocated, so an empty file yields a valid pointer with size 0 and is
    // not mistaken for a failure.
    void* data = std::calloc(byteCount ? size_t(byteCount) : 1, 1);
    if (!data)
        return nullptr;
    long read = byteCount ? file.readBytes(byteCount, data) : 0;
    if (read < 0) {
        e2d::log("loadPcmFromAudioFile: refused %s: read error", path.c_str());
        std::free(data);
        return nullptr;
    }
    // The size is what was really read, so a file shorter than it claims gives a shorter sound.
    if (outDataSize)
        *outDataSize = ALsizei(read);
    // The four format constants are consecutive: mono 8, mono 16, stereo 8, stereo 16. Stereo adds
    // 2 and 16 bits adds 1, so 16-bit stereo is AL_FORMAT_MONO8 + 3.
    if (outDataFormat)
        *outDataFormat =
            AL_FORMAT_MONO8 + (format.channelsPerFrame > 1 ? 2 : 0) + (format.bitsPerChannel == 16 ? 1 : 0);
    if (outSampleRate)
        *outSampleRate = ALsizei(format.sampleRate);
    return data;
}

void* loadPcmFromExtAudioFile(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                              ALsizei* outSampleRate)
{
    cdClearOutputs(outDataSize, outDataFormat, outSampleRate);
    SoundFile file;
    if (file.open(path) != 0)
        return nullptr;
    const SoundFile::DataFormat& format = file.fileDataFormat();
    if (format.channelsPerFrame > 2) {
        e2d::log("loadPcmFromExtAudioFile: refused %s: more than two channels", path.c_str());
        return nullptr;
    }
    // The output has two bytes per sample, whatever the file stores. A stereo frame takes 4 bytes,
    // so one second at 44100 Hz needs 176400 bytes and the limit is reached after about 380
    // seconds.
    const uint32_t bytesPerFrame = 2 * format.channelsPerFrame;
    const uint64_t byteCount = uint64_t(file.lengthFrames()) * bytesPerFrame;
    if (byteCount > CD_MAX_PCM_BYTES) {
        e2d::log("loadPcmFromExtAudioFile: refused %s: too large", path.c_str());
        return nullptr;
    }
    char* data = static_cast<char*>(std::calloc(byteCount ? size_t(byteCount) : 1, 1));
    if (!data)
        return nullptr;
    const uint32_t frames = uint32_t(file.lengthFrames());
    uint32_t done = 0;
    // A read may return fewer frames than asked for, so the loop goes on from the frame after the
    // last one received.
    while (done < frames) {
        long got = file.readFrames16(frames - done, reinterpret_cast<int16_t*>(data + size_t(done) * bytesPerFrame));
        if (got < 0) {
            e2d::log("loadPcmFromExtAudioFile: refused %s: read error", path.c_str());
            std::free(data);
            return nullptr;
        }
        // If the data ends early, the rest of the block stays zero, which is silence in 16-bit
        // PCM, and the reported size still covers the full length.
        if (got == 0)
            break;
        done += uint32_t(got);
    }
    if (outDataSize)
        *outDataSize = ALsizei(byteCount);
    if (outDataFormat)
        *outDataFormat = format.channelsPerFrame == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    if (outSampleRate)
        *outSampleRate = ALsizei(format.sampleRate);
    return data;
}

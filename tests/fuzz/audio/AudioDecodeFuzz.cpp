/*
 * Writes the input to a ".wav" and an ".ogg" temporary file and checks what the sound readers
 * report about them. The engine decoder reads the first file, then the effect loader reads both,
 * and the first problem ends the chain. The checks compare the readers' claims with what they
 * deliver: frame counts, sample format and buffer size.
 */
#include "AudioDecodeFuzz.h"

#include "audio/AudioDecoder.h"
#include "audio/CDOpenALSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The process id keeps parallel fuzzing processes apart. Calls within one process share the names
// and must not overlap.
std::string fuzzTempPath(const char* extension)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/e2d_audio_fuzz_" + std::to_string(getpid()) + extension;
}

bool fuzzWriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Size 0 is tested first because an empty input is valid and its data pointer may be null.
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    return ok;
}

std::string fuzzDecoder(const std::string& path)
{
    e2d::experimental::AudioDecoder decoder;
    if (!decoder.open(path.c_str()))
        return decoder.getTotalFrames() == 0 ? "" : "a refused file kept its frame count";
    // Samples are 16 bits wide, so a frame is 2 bytes in mono and 4 in stereo.
    if (decoder.getTotalFrames() == 0 || decoder.getChannelCount() < 1 || decoder.getChannelCount() > 2 ||
        decoder.getBytesPerFrame() != 2 * decoder.getChannelCount() || decoder.getSampleRate() == 0)
        return "an opened file reports an impossible format";
    const uint32_t step = 4096;
    const uint64_t claimed = decoder.getTotalFrames();
    std::vector<char> pcm(size_t(step) * decoder.getBytesPerFrame());
    // Reads until the decoder runs dry, allowing one full read past the
    // claimed length so that an overlong stream is caught rather than cut off.
    const uint64_t maxReads = claimed / step + 2;
    uint64_t total = 0;
    bool dry = false;
    // With 10000 frames claimed the limit is 10000 / 4096 + 2 = 4 reads; 4096, 4096 and 1808
    // arrive and the short third read ends the loop.
    for (uint64_t reads = 0; reads < maxReads; ++reads) {
        const uint32_t got = decoder.readFixedFrames(step, pcm.data());
        if (got > step)
            return "a read delivered more frames than asked for";
        total += got;
        if (got < step) {
            dry = true;
            break;
        }
    }
    // Fewer frames than claimed are accepted. Never running dry means that full reads went past
    // the claim.
    if (!dry || total > claimed)
        return "decoded " + std::to_string(total) + (dry ? "" : "+") + " frames, the file claims " +
               std::to_string(claimed);
    // From the middle, what is left can be no more than the second half.
    const uint32_t half = static_cast<uint32_t>(claimed / 2);
    // A refused seek is no problem. For 10001 frames half is 5000, and at most 5001 may follow.
    if (decoder.seek(half)) {
        uint64_t rest = 0;
        for (uint64_t reads = 0; reads < maxReads; ++reads) {
            const uint32_t got = decoder.readFixedFrames(step, pcm.data());
            rest += got;
            if (got < step)
                break;
        }
        if (rest > claimed - half)
            return "after a seek to frame " + std::to_string(half) + " decoded " + std::to_string(rest) +
                   " frames of " + std::to_string(claimed - half) + " left";
    }
    return "";
}

std::string fuzzLoader(const std::string& path)
{
    // Starting at -1 shows when a refusal leaves the size unset: the loader has to write 0.
    ALsizei size = -1;
    ALenum format = -1;
    ALsizei rate = -1;
    void* pcm = loadOpenALAudioData(path, &size, &format, &rate);
    if (!pcm)
        return size == 0 ? "" : "a refused file reported a size";
    // The samples are not inspected, so the buffer can go before the checks and no return below
    // leaks it.
    std::free(pcm);
    if (size < 0 || uint64_t(size) > CD_MAX_PCM_BYTES)
        return "PCM size out of bounds";
    // The range test works because OpenAL numbers its four basic formats consecutively from MONO8
    // to STEREO16.
    if (format < AL_FORMAT_MONO8 || format > AL_FORMAT_STEREO16)
        return "unknown PCM format";
    if (rate <= 0)
        return "no sample rate";
    // MONO16 and STEREO8 share the 2. A STEREO16 size of 10 fails below, as 10 % 4 leaves 2.
    const int frameBytes = format == AL_FORMAT_MONO8 ? 1 : format == AL_FORMAT_STEREO16 ? 4 : 2;
    if (size % frameBytes != 0)
        return "PCM size " + std::to_string(size) + " is not whole frames of " + std::to_string(frameBytes) + " bytes";
    return "";
}

} // namespace

std::string runAudioDecodeInput(const uint8_t* data, size_t size)
{
    const std::string wavPath = fuzzTempPath(".wav");
    const std::string oggPath = fuzzTempPath(".ogg");
    // A temporary file that cannot be written says nothing about the readers, so it is not
    // reported as a problem.
    if (!fuzzWriteFile(wavPath, data, size) || !fuzzWriteFile(oggPath, data, size))
        return "";
    std::string problem = fuzzDecoder(wavPath);
    if (problem.empty())
        problem = fuzzLoader(wavPath);
    if (problem.empty())
        problem = fuzzLoader(oggPath);
    std::remove(wavPath.c_str());
    std::remove(oggPath.c_str());
    return problem;
}

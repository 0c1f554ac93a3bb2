/*
 * Gives audio tests their input and their surroundings. Tones go through libsndfile, while WAV
 * bytes are assembled field by field. The output helpers work on whichever OpenAL context is
 * current and report failure when there is none. The director installs itself for its lifetime and
 * advances its scheduler only while a test pumps it.
 */
#include "AudioTestSupport.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace {
// Before main: the null output must be chosen before the first device opens.
const bool s_nullAudioOutput = [] {
    // The final 1 overwrites a value already set in the environment.
    setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}();
} // namespace

namespace e2d::test {

bool writeTone(const std::string& path, const ToneShape& shape)
{
    SF_INFO info{};
    info.samplerate = shape.sampleRate;
    info.channels = shape.channels;
    info.format = shape.format;
    // Checked before opening, so a refused combination leaves no file behind.
    if (!sf_format_check(&info))
        return false;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Samples are interleaved: in stereo, frame 2 of channel 1 lands at index 2 * 2 + 1 = 5.
    std::vector<float> samples(size_t(shape.frames) * size_t(shape.channels));
    for (long frame = 0; frame < shape.frames; ++frame) {
        float value = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(frame) / float(shape.sampleRate));
        for (int channel = 0; channel < shape.channels; ++channel)
            samples[size_t(frame) * size_t(shape.channels) + size_t(channel)] = value;
    }
    // The writef call counts frames, not samples, so its result compares directly with
    // shape.frames.
    sf_count_t written = sf_writef_float(file, samples.data(), shape.frames);
    sf_close(file);
    return written == shape.frames;
}

namespace {
ALCdevice* outputDevice(const char* extension)
{
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    return device && alcIsExtensionPresent(device, extension) ? device : nullptr;
}
} // namespace

double outputSeconds()
{
    ALCdevice* device = outputDevice("ALC_SOFT_device_clock");
    if (!device)
        return std::nan("");
    auto getInteger64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT nanoseconds = 0;
    getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return double(nanoseconds) / 1e9;
}

bool holdOutput(bool held)
{
    ALCdevice* device = outputDevice("ALC_SOFT_pause_device");
    if (!device)
        return false;
    // Clears any earlier error, so the check at the end reflects this call alone.
    alcGetError(device);
    if (held)
        reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"))(device);
    else
        reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"))(device);
    return alcGetError(device) == ALC_NO_ERROR;
}

namespace {
void put32(std::string& out, uint32_t value)
{
    // Lowest byte first, as RIFF requires: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}
void put16(std::string& out, uint16_t value)
{
    out.push_back(char(value & 0xff));
    out.push_back(char(value >> 8));
}
} // namespace

std::string wavBytes(int sampleRate, int channels, int frames, int bitsPerSample)
{
    const uint32_t blockAlign = uint32_t(channels * bitsPerSample / 8);
    const uint32_t dataSize = uint32_t(frames) * blockAlign;
    std::string out = "RIFF";
    // The size excludes the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data header make 36. With 800 mono 16-bit frames, dataSize is 1600 and this field 1636.
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, uint16_t(channels));
    put32(out, uint32_t(sampleRate));
    put32(out, uint32_t(sampleRate) * blockAlign);
    put16(out, uint16_t(blockAlign));
    put16(out, uint16_t(bitsPerSample));
    out += "data";
    put32(out, dataSize);
    // A repeatable pattern, 0, 37, 74, 111, 20 and so on; the mask keeps each byte below 128.
    for (uint32_t i = 0; i < dataSize; ++i)
        out.push_back(char((i * 37) & 0x7f));
    return out;
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

AudioTestDirector::AudioTestDirector() : _scheduler(new Scheduler()), _previous(DirectorSeam::install(this)) {}

AudioTestDirector::~AudioTestDirector()
{
    // The previous director goes back first, so the seam no longer leads to this scheduler when it
    // is released. Nested directors must therefore end in reverse order.
    DirectorSeam::install(_previous);
    _scheduler->release();
}

// The condition is tested before the deadline, so one that already holds returns true without
// running a frame, and the last frame's effect still counts. Each frame passes a fixed 0.01 to the
// scheduler, however long the sleep really took.
bool AudioTestDirector::pumpUntil(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        _scheduler->update(0.01f);
    }
    return true;
}

void AudioTestDirector::pumpFor(double seconds)
{
    pumpUntil([] { return false; }, seconds);
}

} // namespace e2d::test

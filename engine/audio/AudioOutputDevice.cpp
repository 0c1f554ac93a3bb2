#include "audio/AudioOutputDevice.h"

#include "base/Log.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace e2d {

namespace {

struct OutputState {
    std::mutex mutex; // guards every field below
    std::function<ALCdevice*()> opener;
    std::function<double()> clock;
    bool absent = false;      // the last look found no output
    double absentSince = 0;   // when that look was made
    bool absenceSaid = false; // the absence has been logged since the last open output
};

OutputState& state()
{
    static OutputState* s = new OutputState(); // never destroyed: sounds may end during exit
    return *s;
}

double nowLocked(const OutputState& s)
{
    if (s.clock)
        return s.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

ALCdevice* AudioOutputDevice::open()
{
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const double now = nowLocked(s);
    if (s.absent && now - s.absentSince < kLookAgainSeconds)
        return nullptr;
    ALCdevice* device = s.opener ? s.opener() : alcOpenDevice(nullptr);
    if (!device) {
        s.absent = true;
        s.absentSince = now;
        if (!s.absenceSaid)
            log("Audio: no audio output device; sound stays off (looked for again at most every %g minutes, when a "
                "sound is asked for)",
                kLookAgainSeconds / 60.0);
        s.absenceSaid = true;
        return nullptr;
    }
    if (s.absent)
        log("Audio: an audio output device was found; sound is on");
    s.absent = false;
    s.absenceSaid = false;
    return device;
}

bool AudioOutputDevice::knownAbsent()
{
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.absent;
}

void AudioOutputDevice::setOpener(std::function<ALCdevice*()> opener)
{
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.opener = std::move(opener);
}

void AudioOutputDevice::setClock(std::function<double()> clock)
{
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.clock = std::move(clock);
}

void AudioOutputDevice::reset()
{
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.absent = false;
    s.absentSince = 0;
    s.absenceSaid = false;
}

} // namespace e2d

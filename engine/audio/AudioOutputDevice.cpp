#include "audio/AudioOutputDevice.h"

#include "base/Log.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace e2d {

namespace {

// OpenAL Soft and ALSA below it write lines of their own to standard error
// while they look for an output: a machine without one gets about ten of them
// before the engine's one line saying so. Both are quieted through their own
// settings: OpenAL's log level, which it reads at its first call, is set
// here, before main, and ALSA's error handler before the first look. A user
// who set ALSOFT_LOGLEVEL asked for the libraries' lines and gets both.
bool userSetTheSoundLibrariesLog()
{
    static const bool set = std::getenv("ALSOFT_LOGLEVEL") != nullptr;
    return set;
}

[[maybe_unused]] const bool s_soundLibrariesLogSet = [] {
    if (!userSetTheSoundLibrariesLog())
        ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    return true;
}();

// ALSA's error handler: source file, line, function, error number, format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void alsaSaysNothing(const char*, int, const char*, int, const char*, ...) {}

// Sets ALSA's handler where OpenAL's driver will find it: the library is
// loaded once and kept (a machine without it has nothing to quiet).
void quietAlsa()
{
    static bool done = false;
    if (done || userSetTheSoundLibrariesLog())
        return;
    done = true;
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!alsa)
        return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(alsaSaysNothing);
}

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
    if (!s.opener)
        quietAlsa();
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

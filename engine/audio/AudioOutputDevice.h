#pragma once
// The machine's default sound output, as both audio engines open it.
//
// Looking for an output that is not there is not free: the sound library
// tries its drivers again and some of them write a dozen lines of their own
// each time. So once a look has found nothing, the next is made only after
// kLookAgainSeconds, at the first open asked for then; every open in
// between answers null at once. That the machine has no output is logged
// once, when it is first found so (and again only after an output was open
// in between); an output found after such a pause is logged too.
//
// Any thread (the effects engine loads buffers on its own thread); one
// mutex guards the state below.

#include <AL/alc.h>

#include <functional>

namespace e2d {

class AudioOutputDevice {
public:
    // Five minutes: a headset plugged in is heard within them, while a
    // machine that has no output at all is asked about twelve times an hour.
    static constexpr double kLookAgainSeconds = 300.0;

    // Opens the default output device (the caller closes it with
    // alcCloseDevice); null when there is none, or when the last look found
    // none less than kLookAgainSeconds ago.
    static ALCdevice* open();

    // True while the last look found no output (the engines then stay off
    // without a word of their own).
    static bool knownAbsent();

    // For tests: what opens the device (alcOpenDevice of the default when
    // empty), the clock in seconds (the steady clock when empty), and a
    // fresh start (nothing looked at, nothing said).
    static void setOpener(std::function<ALCdevice*()> opener);
    static void setClock(std::function<double()> clock);
    static void reset();
};

} // namespace e2d

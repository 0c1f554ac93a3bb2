#pragma once
// What the platform's video player needs of the engine's audio: its sound
// output, opened on demand, so a clip with sound is heard without the game
// having started the audio first. The audio library installs it (see
// base/Seam.h); without one a clip plays without its sound when nothing has
// opened an output. Main thread only.

#include "base/Seam.h"

namespace e2d {

class SoundOutputSeam : public Seam<SoundOutputSeam> {
public:
    virtual ~SoundOutputSeam() = default;

    // Opens the engine's sound output when it is not open yet, its context
    // made current; false when there is none to open.
    virtual bool openSoundOutput() = 0;
};

} // namespace e2d

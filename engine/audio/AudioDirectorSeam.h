#pragma once
// What the audio session needs of the director, kept behind a seam because
// the director lives above this library: whether it is paused, and pausing
// or resuming it around an audio interruption. Whoever drives the director
// installs an implementation (see base/Seam.h); tests install fakes. Without
// one the director counts as running and pause/resume do nothing.
// The session calls it from whichever thread posts the audio notification.

#include "base/Seam.h"

namespace e2d {

class AudioDirectorSeam : public Seam<AudioDirectorSeam> {
public:
    virtual ~AudioDirectorSeam() = default;

    virtual bool isPaused() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
};

} // namespace e2d

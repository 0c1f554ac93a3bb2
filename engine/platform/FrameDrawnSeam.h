#pragma once
// Whoever must see every frame the director draws: told once a frame, after
// the "director_after_draw" listeners and before the swap, while the back
// buffer still holds the frame. Unlike that event it does not go through
// the event dispatcher, which a running transition disables: a transition's
// frames are drawn and shown like any other, and a program that counts or
// reads frames must see them. The program installs one (see base/Seam.h);
// without one nothing is told. Main thread only.

#include "base/Seam.h"

namespace e2d {

class FrameDrawnSeam : public Seam<FrameDrawnSeam> {
public:
    virtual ~FrameDrawnSeam() = default;

    virtual void frameDrawn() = 0;
};

} // namespace e2d

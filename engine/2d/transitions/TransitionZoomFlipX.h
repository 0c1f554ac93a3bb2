#pragma once
// The horizontal flip, with each scene shrunk to half size while it is edge-on.
// The incoming scene is hidden for the first half and drawn on top. Orientation
// 1 is the default; any other value turns the other way.

#include "2d/transitions/TransitionFlip.h"

namespace e2d {

class TransitionZoomFlipX : public TransitionFlip<TransitionZoomFlipX> {
    friend TransitionFlip;
    static constexpr FlipTurn kTurn = {RIGHT_OVER, 0.0f, 0.0f, true};
    TransitionZoomFlipX() = default;
};

} // namespace e2d

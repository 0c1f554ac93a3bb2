#pragma once
// The outgoing scene turns edge-on about the vertical axis, then the incoming
// one turns in from the other edge. The incoming scene is hidden for the first
// half and drawn on top. Orientation 1 is the default; any other value turns
// the other way.

#include "2d/transitions/TransitionFlip.h"

namespace e2d {

class TransitionFlipX : public TransitionFlip<TransitionFlipX> {
    friend TransitionFlip;
    static constexpr FlipTurn kTurn = {RIGHT_OVER, 0.0f, 0.0f, false};
    TransitionFlipX() = default;
};

} // namespace e2d

#pragma once
// The outgoing scene turns edge-on about the horizontal axis, then the incoming
// one turns in from the other edge. The incoming scene is hidden for the first
// half and drawn on top. Orientation 0 is the default; any other value turns
// the other way.

#include "2d/transitions/TransitionFlip.h"

namespace e2d {

class TransitionFlipY : public TransitionFlip<TransitionFlipY> {
    friend TransitionFlip;
    static constexpr FlipTurn kTurn = {UP_OVER, 90.0f, 90.0f, false};
    TransitionFlipY() = default;
};

} // namespace e2d

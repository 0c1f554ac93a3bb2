#pragma once
// The vertical flip, with each scene shrunk to half size while it is edge-on.
// The incoming scene is hidden for the first half and drawn on top. Orientation
// 0 is the default; any other value turns the other way.

#include "2d/transitions/TransitionFlip.h"

namespace e2d {

class TransitionZoomFlipY : public TransitionFlip<TransitionZoomFlipY> {
    friend TransitionFlip;
    static constexpr FlipTurn kTurn = {UP_OVER, 90.0f, 90.0f, true};
    TransitionZoomFlipY() = default;
};

} // namespace e2d

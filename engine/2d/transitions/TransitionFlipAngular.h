#pragma once
// Like the horizontal flip but about a tilted axis, so the scenes turn
// diagonally. The incoming scene is hidden for the first half and drawn on top.
// Orientation 1 is the default; any other value turns the other way.

#include "2d/transitions/TransitionFlip.h"

namespace e2d {

class TransitionFlipAngular : public TransitionFlip<TransitionFlipAngular> {
    friend TransitionFlip;
    static constexpr FlipTurn kTurn = {RIGHT_OVER, -45.0f, 45.0f, false};
    TransitionFlipAngular() = default;
};

} // namespace e2d

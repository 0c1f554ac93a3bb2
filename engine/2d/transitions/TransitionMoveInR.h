#pragma once
// The incoming scene moves in from the right edge over the outgoing one.

#include "2d/transitions/TransitionMoveInL.h"

namespace e2d {

class TransitionMoveInR : public TransitionMoveInL {
public:
    static TransitionMoveInR* create(float duration, Scene* scene);
    void placeScenes() override;

protected:
    TransitionMoveInR() = default;
};

} // namespace e2d

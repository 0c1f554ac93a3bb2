#pragma once
// The incoming scene moves in from the bottom edge over the outgoing one.

#include "2d/transitions/TransitionMoveInL.h"

namespace e2d {

class TransitionMoveInB : public TransitionMoveInL {
public:
    static TransitionMoveInB* create(float duration, Scene* scene);
    void placeScenes() override;

protected:
    TransitionMoveInB() = default;
};

} // namespace e2d

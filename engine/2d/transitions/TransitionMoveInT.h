#pragma once
// The incoming scene moves in from the top edge over the outgoing one.

#include "2d/transitions/TransitionMoveInL.h"

namespace e2d {

class TransitionMoveInT : public TransitionMoveInL {
public:
    static TransitionMoveInT* create(float duration, Scene* scene);
    void placeScenes() override;

protected:
    TransitionMoveInT() = default;
};

} // namespace e2d

#pragma once
// The outgoing scene shrinks and jumps away to the left; the incoming one
// jumps in from the right and grows back to full size.
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionJumpZoom() = default;
};

} // namespace e2d

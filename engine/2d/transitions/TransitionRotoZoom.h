#pragma once
// The outgoing scene spins away while shrinking to nothing; the incoming
// one spins in the same way backwards.
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionRotoZoom() = default;
};

} // namespace e2d

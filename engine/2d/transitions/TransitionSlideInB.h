#pragma once
// Both scenes slide together, the incoming one in from the bottom edge; the
// incoming scene is drawn on top.

#include "2d/transitions/TransitionSlideInL.h"

namespace e2d {

class TransitionSlideInB : public TransitionSlideInL {
public:
    static TransitionSlideInB* create(float duration, Scene* scene);
    void orderScenes() override;
    ActionInterval* action() override;
    void placeScenes() override;

protected:
    TransitionSlideInB() = default;
};

} // namespace e2d

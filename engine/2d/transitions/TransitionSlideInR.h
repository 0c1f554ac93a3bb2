#pragma once
// Both scenes slide together, the incoming one in from the right edge; the
// incoming scene is drawn on top.

#include "2d/transitions/TransitionSlideInL.h"

namespace e2d {

class TransitionSlideInR : public TransitionSlideInL {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);
    void orderScenes() override;
    ActionInterval* action() override;
    void placeScenes() override;

protected:
    TransitionSlideInR() = default;
};

} // namespace e2d

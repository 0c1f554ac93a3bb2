#pragma once
// Both scenes slide together, the incoming one in from the top edge; the
// outgoing scene is drawn on top.

#include "2d/transitions/TransitionSlideInL.h"

namespace e2d {

class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float duration, Scene* scene);
    void orderScenes() override;
    ActionInterval* action() override;
    void placeScenes() override;

protected:
    TransitionSlideInT() = default;
};

} // namespace e2d

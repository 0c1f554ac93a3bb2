#pragma once
// The incoming scene moves in from the left edge over the outgoing one,
// which stays where it is. The move is eased out (rate 2).

#include "2d/transitions/TransitionEaseScene.h"
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionMoveInL* create(float duration, Scene* scene);

    void onEnter() override;

    // The unfinished move of the incoming scene.
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // Puts the incoming scene at its starting edge.
    virtual void placeScenes();

protected:
    TransitionMoveInL() = default;
};

} // namespace e2d

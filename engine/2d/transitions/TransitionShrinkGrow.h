#pragma once
// The outgoing scene shrinks towards the left third while the incoming one
// grows from the right third. Both are eased out (rate 2).
#include "2d/transitions/TransitionEaseScene.h"
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionShrinkGrow* create(float duration, Scene* scene);
    void onEnter() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionShrinkGrow() = default;
};

} // namespace e2d

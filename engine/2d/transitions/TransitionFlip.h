#pragma once
// The flip transitions (TransitionFlipX, TransitionFlipY,
// TransitionFlipAngular and their TransitionZoomFlip forms) share this code:
// create and onEnter are written once here, and each class supplies only how
// it turns, as its kTurn (see TransitionSceneOriented::runFlip):
//
//     class TransitionFlipX : public TransitionFlip<TransitionFlipX> {
//         friend TransitionFlip;
//         static constexpr FlipTurn kTurn = {RIGHT_OVER, 0.0f, 0.0f, false};
//         TransitionFlipX() = default;
//     };
//
// The template is the flip's friend: only create makes one.

#include "2d/transitions/TransitionSceneOriented.h"

#include <new>

namespace e2d {

template <class Self> class TransitionFlip : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised; without an
    // orientation the forward one.
    static Self* create(float duration, Scene* scene, int orientation)
    {
        Self* transition = new (std::nothrow) Self();
        // A half-initialised transition would hold no scenes and never end.
        if (transition && transition->initWithDuration(duration, scene, orientation)) {
            transition->autorelease();
            return transition;
        }
        delete transition;
        return nullptr;
    }
    static Self* create(float duration, Scene* scene)
    {
        return create(duration, scene, Self::kTurn.forwardOrientation);
    }

    void onEnter() override
    {
        TransitionSceneOriented::onEnter();
        runFlip(Self::kTurn);
    }

protected:
    TransitionFlip() = default;
};

} // namespace e2d

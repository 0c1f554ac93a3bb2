#pragma once
// A transition with a direction, for the flips: 0 and 1 choose which way the
// scenes turn.

#include "2d/transitions/TransitionScene.h"
#include "base/RefMaking.h"

namespace e2d {

// How a flip turns the scenes (see TransitionSceneOriented::runFlip).
struct FlipTurn {
    // The orientation that turns from 270 degrees by +90 and that create
    // uses when given none: RIGHT_OVER for the horizontal and angular flips,
    // UP_OVER for the vertical ones.
    int forwardOrientation;
    // The camera's x angle for the incoming and the outgoing scene.
    float inAngleX;
    float outAngleX;
    // Each scene shrinks to half size while it is edge-on.
    bool zoom;
};

class TransitionSceneOriented : public TransitionScene {
public:
    static constexpr int LEFT_OVER = 0;
    static constexpr int RIGHT_OVER = 1;
    static constexpr int UP_OVER = 0;
    static constexpr int DOWN_OVER = 1;

    // Null when the transition cannot be initialised.
    static TransitionSceneOriented* create(float duration, Scene* scene, int orientation);
    bool initWithDuration(float duration, Scene* scene, int orientation);
    int getOrientation() const { return _orientation; }

protected:
    TransitionSceneOriented() = default;

    // The flips' onEnter: the outgoing scene turns edge-on in the first half
    // while the incoming one is hidden, then the incoming scene turns in from
    // the other edge, on top, and the transition finishes. The forward
    // orientation turns from 270 degrees by +90; any other value, stray ones
    // included, from 90 by -90.
    void runFlip(const FlipTurn& turn);

    // The body of the create functions: initialises a freshly allocated
    // transition and autoreleases it. Null, with the transition deleted,
    // when the allocation failed or init refused: a half-initialised
    // transition would hold no scenes and never end.
    template <class T> static T* initialised(T* transition, float duration, Scene* scene, int orientation)
    {
        return initAutoreleased(transition,
                                [&](T* made) { return made->initWithDuration(duration, scene, orientation); });
    }
    int _orientation = 0;
};

} // namespace e2d

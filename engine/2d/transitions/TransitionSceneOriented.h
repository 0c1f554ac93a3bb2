#pragma once
// A transition with a direction, for the flips: 0 and 1 choose which way the
// scenes turn.

#include "2d/transitions/TransitionScene.h"

namespace e2d {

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
    int _orientation = 0;
};

} // namespace e2d

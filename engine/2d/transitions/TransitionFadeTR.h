#pragma once
// The outgoing scene's tiles shrink away from the bottom left corner
// towards the top right one and uncover the incoming scene.

#include "2d/transitions/TransitionTiledScene.h"

namespace e2d {

class TransitionFadeTR : public TransitionTiledScene {
public:
    // Null when the transition cannot be initialised.
    static TransitionFadeTR* create(float duration, Scene* scene);

    // The tile effect over the whole duration.
    virtual ActionInterval* actionWithSize(const Size& size);

protected:
    TransitionFadeTR() = default;
    ActionInterval* tilesWithGridSize(const Size& gridSize) override;
};

} // namespace e2d

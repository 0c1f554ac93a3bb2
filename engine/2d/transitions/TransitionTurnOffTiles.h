#pragma once
// The outgoing scene, drawn through a tiled grid, switches its tiles off one
// by one in a random order and so uncovers the incoming scene.

#include "2d/transitions/TransitionTiledScene.h"

namespace e2d {

class TransitionTurnOffTiles : public TransitionTiledScene {
public:
    // Null when the transition cannot be initialised.
    static TransitionTurnOffTiles* create(float duration, Scene* scene);

protected:
    TransitionTurnOffTiles() = default;
    ActionInterval* tilesWithGridSize(const Size& gridSize) override;
};

} // namespace e2d

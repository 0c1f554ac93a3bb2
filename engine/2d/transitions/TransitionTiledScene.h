#pragma once
// What the tile transitions (TransitionFadeTR and its kin,
// TransitionTurnOffTiles) do alike: the outgoing scene is drawn through a
// grid node that plays a tile effect over the whole duration (on square
// tiles, 12 rows), eased by easeActionWithAction, under which the incoming
// scene lies; the transition finishes when the effect ends.

#include "2d/transitions/TransitionEaseScene.h"
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class NodeGrid;

class TransitionTiledScene : public TransitionScene, public TransitionEaseScene {
public:
    ~TransitionTiledScene() override;

    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // The incoming scene lies under the tiles.
    void orderScenes() override;
    // The effect as it is.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionTiledScene();
    // The tile effect over the whole duration on a grid of the given size.
    virtual ActionInterval* tilesWithGridSize(const Size& gridSize) = 0;

    NodeGrid* _outSceneProxy = nullptr;
};

} // namespace e2d

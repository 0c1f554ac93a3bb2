#pragma once
// The outgoing scene, drawn through a tiled grid, switches its tiles off one
// by one in a random order and so uncovers the incoming scene.

#include "2d/transitions/TransitionEaseScene.h"
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class NodeGrid;

class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
public:
    // Null when the transition cannot be initialised.
    static TransitionTurnOffTiles* create(float duration, Scene* scene);
    ~TransitionTurnOffTiles() override;

    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // The incoming scene lies under the tiles.
    void orderScenes() override;
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionTurnOffTiles();
    NodeGrid* _outSceneProxy = nullptr;
};

} // namespace e2d

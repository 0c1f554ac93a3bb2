#pragma once
// The outgoing scene's tiles shrink away from the bottom left corner
// towards the top right one and uncover the incoming scene.

#include "2d/transitions/TransitionEaseScene.h"
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class NodeGrid;

class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
public:
    // Null when the transition cannot be initialised.
    static TransitionFadeTR* create(float duration, Scene* scene);
    ~TransitionFadeTR() override;

    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // The incoming scene lies under the tiles.
    void orderScenes() override;
    // The tile effect over the whole duration.
    virtual ActionInterval* actionWithSize(const Size& size);
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionFadeTR();
    NodeGrid* _outSceneProxy = nullptr;
};

} // namespace e2d

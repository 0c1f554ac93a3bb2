#pragma once
// The outgoing scene curls away like a book page from the bottom right
// corner; run backwards, the incoming scene curls in instead. Each scene is
// drawn through its own grid node, and the page curl runs on one of them
// with the depth test on. The grid is 16 x 12 on a landscape window and
// 12 x 16 otherwise.

#include "2d/transitions/TransitionScene.h"

namespace e2d {

class ActionInterval;
class NodeGrid;

class TransitionPageTurn : public TransitionScene {
public:
    // Null when the transition cannot be initialised.
    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);
    ~TransitionPageTurn() override;

    bool initWithDuration(float duration, Scene* scene, bool backwards);
    // The page curl over the whole duration, played backwards when the
    // transition runs backwards.
    ActionInterval* actionWithSize(const Size& gridSize);

    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // The incoming scene is on top exactly when running backwards.
    void orderScenes() override;

    NodeGrid* getInSceneProxy() const { return _inSceneProxy; }
    NodeGrid* getOutSceneProxy() const { return _outSceneProxy; }

protected:
    TransitionPageTurn();

    NodeGrid* _inSceneProxy = nullptr;
    NodeGrid* _outSceneProxy = nullptr;
    bool _back = false;
};

} // namespace e2d

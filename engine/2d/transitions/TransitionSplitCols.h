#pragma once
// The outgoing scene splits into three columns that slide apart; the
// columns then close again over the incoming scene. Eased in and out
// (rate 3).

#include "2d/transitions/TransitionEaseScene.h"
#include "2d/transitions/TransitionScene.h"

namespace e2d {

class NodeGrid;

class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
public:
    // Null when the transition cannot be initialised.
    static TransitionSplitCols* create(float duration, Scene* scene);
    ~TransitionSplitCols() override;

    void onEnter() override;
    void onExit() override;
    // The scenes show only through the grid.
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // One half of the split.
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionSplitCols();
    NodeGrid* _gridProxy = nullptr;
};

} // namespace e2d

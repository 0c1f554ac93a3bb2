/*
 * Plays a scene change through one grid node that shows the outgoing scene while it splits, then
 * takes the incoming scene for the same split in reverse. The constructor makes and retains the
 * node; onEnter gives it a target and starts the sequence, draw visits it, and onExit takes the
 * target away before the base class leaves.
 */
#include "2d/transitions/TransitionSplitCols.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/easing/EaseInOut.h"
#include "2d/grid/NodeGrid.h"
#include "2d/grid/SplitCols.h"
#include "2d/grid/StopGrid.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionSplitCols* TransitionSplitCols::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionSplitCols(),
                            [&](TransitionSplitCols* made) { return made->initWithDuration(duration, scene); });
}

TransitionSplitCols::TransitionSplitCols()
{
    _gridProxy = NodeGrid::create();
    if (_gridProxy)
        _gridProxy->retain();
}

TransitionSplitCols::~TransitionSplitCols()
{
    if (_gridProxy) {
        // An abandoned run would keep callbacks into this transition alive.
        _gridProxy->stopAllActions();
        _gridProxy->release();
    }
}

void TransitionSplitCols::onEnter()
{
    TransitionScene::onEnter();
    _gridProxy->setTarget(_outScene);
    _gridProxy->onEnter();
    ActionInterval* split = action();
    // Each half lasts _duration / 2: with 2 seconds the target changes at 1 second, the moment the
    // columns are fully apart.
    ActionInterval* apartAndBack = Sequence::create(
        split, CallFunc::create([this] { _gridProxy->setTarget(_inScene); }), split->reverse(), nullptr);
    // The easing wraps both halves together, so the motion speeds up and slows down once over the
    // whole duration, not once per half.
    _gridProxy->runAction(Sequence::create(easeActionWithAction(apartAndBack), CallFunc::create([this] { finish(); }),
                                           StopGrid::create(), nullptr));
}

void TransitionSplitCols::onExit()
{
    _gridProxy->setTarget(nullptr);
    _gridProxy->onExit();
    TransitionScene::onExit();
}

void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    _gridProxy->visit(renderer, transform, flags);
}

ActionInterval* TransitionSplitCols::action()
{
    return SplitCols::create(_duration / 2.0f, 3);
}

ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action)
{
    return EaseInOut::create(action, 3.0f);
}

} // namespace e2d

/*
 * Curls one scene like a page over the other by drawing each through a grid node of its own. The
 * constructor makes both grid nodes and initWithDuration refuses to go on without them. The grid
 * nodes are not added as children, so this class passes on enter, exit and drawing by hand. The
 * direction flag decides the drawing order, which grid node runs the curl and whether the curl is
 * reversed.
 */
#include "2d/transitions/TransitionPageTurn.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/ReverseTime.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Show.h"
#include "2d/core/Director.h"
#include "2d/grid/NodeGrid.h"
#include "2d/grid/PageTurn3D.h"
#include "2d/grid/StopGrid.h"

#include <new>

namespace e2d {

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards)
{
    auto* transition = new (std::nothrow) TransitionPageTurn();
    if (!transition)
        return nullptr;
    // A half-initialised transition would hold no scenes and never end.
    if (!transition->initWithDuration(duration, scene, backwards)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

// A constructor cannot report failure, so a grid node that could not be made stays null and is
// caught in initWithDuration. The retain keeps each one alive until the destructor's release.
TransitionPageTurn::TransitionPageTurn()
{
    _inSceneProxy = NodeGrid::create();
    if (_inSceneProxy)
        _inSceneProxy->retain();
    _outSceneProxy = NodeGrid::create();
    if (_outSceneProxy)
        _outSceneProxy->retain();
}

TransitionPageTurn::~TransitionPageTurn()
{
    // An abandoned run would keep callbacks into this transition alive.
    for (NodeGrid* proxy : {_inSceneProxy, _outSceneProxy}) {
        // Either may be null when create deletes a transition whose initialisation failed.
        if (proxy) {
            proxy->stopAllActions();
            proxy->release();
        }
    }
}

bool TransitionPageTurn::initWithDuration(float duration, Scene* scene, bool backwards)
{
    // orderScenes, run by the base initialisation, reads the direction.
    _back = backwards;
    return _inSceneProxy && _outSceneProxy && TransitionScene::initWithDuration(duration, scene);
}

void TransitionPageTurn::orderScenes()
{
    // The curling page must be drawn last: backwards that is the incoming scene, forwards the
    // outgoing one.
    _isInSceneOnTop = _back;
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& gridSize)
{
    ActionInterval* curl = PageTurn3D::create(_duration, gridSize);
    // A missing curl is returned as null rather than wrapped.
    if (_back && curl)
        return ReverseTime::create(curl);
    return curl;
}

void TransitionPageTurn::onEnter()
{
    TransitionScene::onEnter();
    // The targets are set before the grid nodes enter and cleared again in onExit before they
    // leave.
    _inSceneProxy->setTarget(_inScene);
    _outSceneProxy->setTarget(_outScene);
    _inSceneProxy->onEnter();
    _outSceneProxy->onEnter();
    const Size& s = Director::getInstance()->getWinSize();
    // A square window counts as not landscape: 800 x 600 gives 16 x 12, while 600 x 600 gives 12 x
    // 16.
    const Size gridSize = s.width > s.height ? Size(16, 12) : Size(12, 16);
    ActionInterval* curl = actionWithSize(gridSize);
    if (_back) {
        // Hidden until Show, the first step of the sequence, so the incoming scene does not appear
        // flat before the reversed curl takes over.
        _inSceneProxy->setVisible(false);
        _inSceneProxy->runAction(Sequence::create(Show::create(), curl, CallFunc::create([this] { finish(); }),
                                                  StopGrid::create(), nullptr));
    } else {
        _outSceneProxy->runAction(
            Sequence::create(curl, CallFunc::create([this] { finish(); }), StopGrid::create(), nullptr));
    }
}

void TransitionPageTurn::onExit()
{
    _inSceneProxy->setTarget(nullptr);
    _outSceneProxy->setTarget(nullptr);
    _outSceneProxy->onExit();
    _inSceneProxy->onExit();
    TransitionScene::onExit();
}

void TransitionPageTurn::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        // The later visit paints over the earlier one, so the scene on top goes second.
        _outSceneProxy->visit(renderer, transform, flags);
        _inSceneProxy->visit(renderer, transform, flags);
    } else {
        _inSceneProxy->visit(renderer, transform, flags);
        _outSceneProxy->visit(renderer, transform, flags);
    }
}

} // namespace e2d

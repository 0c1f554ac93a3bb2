#include "2d/transitions/TransitionTurnOffTiles.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/grid/NodeGrid.h"
#include "2d/grid/StopGrid.h"
#include "2d/grid/TurnOffTiles.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

namespace {

// Square tiles on the window's longer side: 12 rows, as many columns as fit.
Size turnOffTileGridSize()
{
    const Size& win = Director::getInstance()->getWinSize();
    return Size(static_cast<float>(static_cast<int>(12.0f * win.width / win.height)), 12.0f);
}

} // namespace

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionTurnOffTiles(),
                            [&](TransitionTurnOffTiles* made) { return made->initWithDuration(duration, scene); });
}

TransitionTurnOffTiles::TransitionTurnOffTiles()
{
    _outSceneProxy = NodeGrid::create();
    if (_outSceneProxy)
        _outSceneProxy->retain();
}

TransitionTurnOffTiles::~TransitionTurnOffTiles()
{
    if (_outSceneProxy) {
        // An abandoned run would keep callbacks into this transition alive.
        _outSceneProxy->stopAllActions();
        _outSceneProxy->release();
    }
}

void TransitionTurnOffTiles::onExit()
{
    _outSceneProxy->setTarget(nullptr);
    _outSceneProxy->onExit();
    TransitionScene::onExit();
}

void TransitionTurnOffTiles::orderScenes()
{
    _isInSceneOnTop = false;
}

void TransitionTurnOffTiles::onEnter()
{
    TransitionScene::onEnter();
    _outSceneProxy->setTarget(_outScene);
    _outSceneProxy->onEnter();
    ActionInterval* tiles = TurnOffTiles::create(_duration, turnOffTileGridSize());
    _outSceneProxy->runAction(Sequence::create(easeActionWithAction(tiles), CallFunc::create([this] { finish(); }),
                                               StopGrid::create(), nullptr));
}

ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action)
{
    return action;
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outSceneProxy->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outSceneProxy->visit(renderer, transform, flags);
    }
}

} // namespace e2d

/*
 * Runs a tile effect on a grid node holding the outgoing scene and calls finish when the effect
 * ends. onEnter asks the subclass for the effect, sized by tileGridSize, and passes it through
 * easeActionWithAction, which here changes nothing; draw visits the grid and the incoming scene in
 * the order _isInSceneOnTop gives.
 */
#include "2d/transitions/TransitionTiledScene.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/grid/NodeGrid.h"
#include "2d/grid/StopGrid.h"

namespace e2d {

namespace {

// Square tiles on the window's longer side: 12 rows, as many columns as fit.
Size tileGridSize()
{
    // The cast drops the fraction: a 960 by 640 window gives 12 * 960 / 640 = 18 columns, and 1136
    // by 640 gives 21.3, so 21.
    const Size& win = Director::getInstance()->getWinSize();
    return Size(static_cast<float>(static_cast<int>(12.0f * win.width / win.height)), 12.0f);
}

} // namespace

TransitionTiledScene::TransitionTiledScene()
{
    _outSceneProxy = NodeGrid::create();
    if (_outSceneProxy)
        _outSceneProxy->retain();
}

TransitionTiledScene::~TransitionTiledScene()
{
    if (_outSceneProxy) {
        // An abandoned run would keep callbacks into this transition alive.
        _outSceneProxy->stopAllActions();
        _outSceneProxy->release();
    }
}

void TransitionTiledScene::onExit()
{
    _outSceneProxy->setTarget(nullptr);
    _outSceneProxy->onExit();
    TransitionScene::onExit();
}

void TransitionTiledScene::orderScenes()
{
    _isInSceneOnTop = false;
}

void TransitionTiledScene::onEnter()
{
    TransitionScene::onEnter();
    _outSceneProxy->setTarget(_outScene);
    _outSceneProxy->onEnter();
    ActionInterval* tiles = tilesWithGridSize(tileGridSize());
    _outSceneProxy->runAction(Sequence::create(easeActionWithAction(tiles), CallFunc::create([this] { finish(); }),
                                               StopGrid::create(), nullptr));
}

ActionInterval* TransitionTiledScene::easeActionWithAction(ActionInterval* action)
{
    return action;
}

void TransitionTiledScene::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    // The scene visited last is drawn over the other, so the flag set in orderScenes decides
    // whether the tiles cover the incoming scene.
    if (_isInSceneOnTop) {
        _outSceneProxy->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outSceneProxy->visit(renderer, transform, flags);
    }
}

} // namespace e2d

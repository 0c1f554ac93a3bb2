#include "2d/transitions/TransitionScene.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/events/EventDispatcher.h"

#include <new>

namespace e2d {

namespace {
const char* const kSwitchToInSceneKey = "TransitionScene::switchToInScene";
}

TransitionScene* TransitionScene::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionScene(),
                            [&](TransitionScene* made) { return made->initWithDuration(duration, scene); });
}

TransitionScene::~TransitionScene()
{
    if (!_finished) {
        // Abandoned before its end (a director reset): the scenes' actions
        // still hold callbacks into this transition.
        if (_inScene)
            _inScene->stopAllActions();
        if (_outScene)
            _outScene->stopAllActions();
    }
    if (_inScene)
        _inScene->release();
    if (_outScene)
        _outScene->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    Director* director = Director::getInstance();
    if (!scene) {
        log("TransitionScene::initWithDuration refused: null incoming scene");
        return false;
    }
    if (scene == director->getRunningScene()) {
        log("TransitionScene::initWithDuration refused: the incoming scene is already running");
        return false;
    }
    if (!Scene::init())
        return false;
    _duration = duration;
    _inScene = scene;
    _inScene->retain();
    _outScene = director->getRunningScene();
    if (!_outScene) {
        // Actions only run on a running node: an empty stand-in is entered
        // at once so the transition's actions on it can play.
        _outScene = Scene::create();
        if (!_outScene) {
            _inScene->release();
            _inScene = nullptr;
            return false;
        }
        _outScene->onEnter();
    }
    _outScene->retain();
    orderScenes();
    return true;
}

void TransitionScene::orderScenes()
{
    _isInSceneOnTop = true;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    Scene* below = _isInSceneOnTop ? _outScene : _inScene;
    Scene* above = _isInSceneOnTop ? _inScene : _outScene;
    if (below)
        below->visit(renderer, transform, flags);
    if (above)
        above->visit(renderer, transform, flags);
}

void TransitionScene::finish()
{
    _finished = true;
    for (Scene* scene : {_inScene, _outScene}) {
        if (!scene)
            continue;
        scene->setVisible(scene == _inScene);
        scene->setPosition(0.0f, 0.0f);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
        scene->setAdditionalTransform(static_cast<const Mat4*>(nullptr));
    }
    // Not inside the action update that called us: the replacement exits
    // this scene, which would stop the very action being stepped.
    schedule([this](float) { switchToInScene(); }, 0.0f, kSwitchToInSceneKey);
}

void TransitionScene::switchToInScene()
{
    unschedule(kSwitchToInSceneKey);
    Director* director = Director::getInstance();
    _isSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(_inScene);
    if (_outScene)
        _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn()
{
    if (_inScene)
        _inScene->setVisible(true);
    if (_outScene)
        _outScene->setVisible(false);
}

bool TransitionScene::offeredToScript(int action)
{
    return _scriptType == ScriptEngineProtocol::kScriptTypeSecondary &&
           ScriptEngineManager::sendNodeEventToScript(this, action);
}

void TransitionScene::onEnter()
{
    if (offeredToScript(kNodeScriptEnter))
        return;
    Scene::onEnter();
    if (_eventDispatcher)
        _eventDispatcher->setEnabled(false);
    if (_outScene)
        _outScene->onExitTransitionDidStart();
    if (_inScene)
        _inScene->onEnter();
}

void TransitionScene::onExit()
{
    if (offeredToScript(kNodeScriptExit))
        return;
    // On again before anything exits: the keys and fingers let go meanwhile
    // are let go now, while the outgoing scene's listeners still listen and
    // this scene's cameras still hit-test their touches.
    if (_eventDispatcher)
        _eventDispatcher->setEnabled(true);
    Scene::onExit();
    if (_outScene)
        _outScene->onExit();
    if (_inScene)
        _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup()
{
    if (offeredToScript(kNodeScriptCleanup))
        return;
    Scene::cleanup();
    if (_isSendCleanupToScene && _outScene)
        _outScene->cleanup();
}

} // namespace e2d

#pragma once
// A scene handed to Director::replaceScene or pushScene in place of the new
// scene. While it runs it owns two scenes, the outgoing one (the scene that
// was running) and the incoming one, draws both in the order orderScenes
// chose and animates them with ordinary actions. No event reaches any scene
// while it runs: onEnter switches the event dispatcher off and onExit, first
// of all, back on, so the keys and fingers let go in between are let go for
// the outgoing scene's listeners too (EventDispatcher::setEnabled).
// When its animation calls finish, both scenes are reset and, at the
// next scheduler tick, the transition replaces itself with the incoming
// scene, which therefore sees onEnter at the start and
// onEnterTransitionDidFinish at the end, never a second onEnter.
//
// The Director tests for this type at a scene switch: switching to a
// transition does not exit the outgoing scene, and switching away from one
// does not enter the incoming scene. Main thread only.

#include "2d/core/Scene.h"

namespace e2d {

class TransitionScene : public Scene {
public:
    // Null when the scene is null or already running, or Scene::init fails.
    static TransitionScene* create(float duration, Scene* scene);

    ~TransitionScene() override;

    bool initWithDuration(float duration, Scene* scene);

    // Resets both scenes and schedules the hand-over to the incoming scene.
    void finish();
    void hideOutShowIn();

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    bool isInSceneOnTop() const { return _isInSceneOnTop; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;

    // Chooses which scene is drawn last; here the incoming one.
    virtual void orderScenes();

protected:
    TransitionScene() = default;
    // True when a secondary script engine took the life-cycle event over.
    bool offeredToScript(int action);
    void switchToInScene();

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.0f;
    bool _isInSceneOnTop = true;
    bool _isSendCleanupToScene = false;
    bool _finished = false;
};

} // namespace e2d

#pragma once
// Shared pieces of the transition tests: a scene that records its life-cycle
// calls, and frame stepping through the director with a fixed time step.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2d::test {

// Colours the transition tests paint their scenes with (RGBA as read back).
inline constexpr std::uint32_t kRed = 0xFF0000FFu;
inline constexpr std::uint32_t kBlue = 0x0000FFFFu;

class LifeCycleScene : public Scene {
public:
    static LifeCycleScene* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* scene = new LifeCycleScene();
        scene->init();
        scene->_label = name;
        scene->_log = log;
        scene->autorelease();
        return scene;
    }
    void onEnter() override
    {
        Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override
    {
        Scene::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override
    {
        Scene::onExit();
        note("exit");
    }
    void cleanup() override
    {
        Scene::cleanup();
        note("cleanup");
    }

private:
    void note(const char* what)
    {
        if (_log)
            _log->push_back(_label + "." + what);
    }
    std::string _label;
    std::vector<std::string>* _log = nullptr;
};

class TransitionFixture : public DirectorFixture {
protected:
    // One director frame with a time step of dt seconds.
    void frame(float dt = kStep) { director->mainLoop(dt); }
    void frames(int n, float dt = kStep)
    {
        for (int i = 0; i < n; ++i)
            frame(dt);
    }
    // Frames until the running scene is `scene`; the number of frames it
    // took, or -1 after `limit` frames.
    int framesUntilRunning(Scene* scene, int limit = 200)
    {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (director->getRunningScene() == scene)
                return i;
        }
        return -1;
    }

    static constexpr float kStep = 0.125f;
};

} // namespace e2d::test

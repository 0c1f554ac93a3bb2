#include "2d/transitions/TransitionSceneOriented.h"

#include <new>

namespace e2d {

TransitionSceneOriented* TransitionSceneOriented::create(float duration, Scene* scene, int orientation)
{
    auto* transition = new (std::nothrow) TransitionSceneOriented();
    if (!transition)
        return nullptr;
    // A half-initialised transition would hold no scenes and never end.
    if (!transition->initWithDuration(duration, scene, orientation)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

bool TransitionSceneOriented::initWithDuration(float duration, Scene* scene, int orientation)
{
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    _orientation = orientation;
    return true;
}

} // namespace e2d

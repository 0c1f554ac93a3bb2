#include "2d/transitions/TransitionSplitRows.h"

#include "2d/grid/SplitRows.h"

#include <new>

namespace e2d {

TransitionSplitRows* TransitionSplitRows::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionSplitRows();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ActionInterval* TransitionSplitRows::action()
{
    return SplitRows::create(_duration / 2.0f, 3);
}

} // namespace e2d

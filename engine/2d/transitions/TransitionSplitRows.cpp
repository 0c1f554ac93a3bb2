/*
 * Swaps the column split for a three-row one lasting half the duration; the inherited onEnter
 * calls action() and plays the result forwards, then reversed.
 */
#include "2d/transitions/TransitionSplitRows.h"

#include "2d/grid/SplitRows.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionSplitRows* TransitionSplitRows::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionSplitRows(),
                            [&](TransitionSplitRows* made) { return made->initWithDuration(duration, scene); });
}

ActionInterval* TransitionSplitRows::action()
{
    return SplitRows::create(_duration / 2.0f, 3);
}

} // namespace e2d

/*
 * Swaps the tile effect of TransitionFadeTR for FadeOutUpTiles and inherits the rest of the
 * transition unchanged.
 */
#include "2d/transitions/TransitionFadeUp.h"

#include "2d/grid/FadeOutUpTiles.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionFadeUp* TransitionFadeUp::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionFadeUp(),
                            [&](TransitionFadeUp* made) { return made->initWithDuration(duration, scene); });
}

// Receives the tile grid's size from the inherited tilesWithGridSize.
ActionInterval* TransitionFadeUp::actionWithSize(const Size& size)
{
    return FadeOutUpTiles::create(_duration, size);
}

} // namespace e2d

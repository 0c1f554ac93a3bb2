/*
 * Swaps the tile effect of TransitionFadeTR for FadeOutDownTiles and inherits the rest of the
 * transition unchanged.
 */
#include "2d/transitions/TransitionFadeDown.h"

#include "2d/grid/FadeOutDownTiles.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionFadeDown* TransitionFadeDown::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionFadeDown(),
                            [&](TransitionFadeDown* made) { return made->initWithDuration(duration, scene); });
}

// Called through the inherited tilesWithGridSize, so the size counts tiles.
ActionInterval* TransitionFadeDown::actionWithSize(const Size& size)
{
    return FadeOutDownTiles::create(_duration, size);
}

} // namespace e2d

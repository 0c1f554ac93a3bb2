/*
 * Swaps the tile effect of TransitionFadeTR for FadeOutBLTiles; the inherited tilesWithGridSize
 * reaches it through the virtual actionWithSize.
 */
#include "2d/transitions/TransitionFadeBL.h"

#include "2d/grid/FadeOutBLTiles.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionFadeBL* TransitionFadeBL::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionFadeBL(),
                            [&](TransitionFadeBL* made) { return made->initWithDuration(duration, scene); });
}

// The size counts grid tiles, not pixels.
ActionInterval* TransitionFadeBL::actionWithSize(const Size& size)
{
    return FadeOutBLTiles::create(_duration, size);
}

} // namespace e2d

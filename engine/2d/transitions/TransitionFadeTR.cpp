/*
 * Supplies the tile effect for a tiled transition, in a form that subclasses can replace.
 */
#include "2d/transitions/TransitionFadeTR.h"

#include "2d/grid/FadeOutTRTiles.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionFadeTR* TransitionFadeTR::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionFadeTR(),
                            [&](TransitionFadeTR* made) { return made->initWithDuration(duration, scene); });
}

ActionInterval* TransitionFadeTR::actionWithSize(const Size& size)
{
    return FadeOutTRTiles::create(_duration, size);
}

// Forwards to the virtual actionWithSize, so a subclass changes the effect by overriding that one
// method.
ActionInterval* TransitionFadeTR::tilesWithGridSize(const Size& gridSize)
{
    return actionWithSize(gridSize);
}

} // namespace e2d

/*
 * Supplies the tile-switching effect for the tiled transition; it lasts the full duration, because
 * the base class calls finish as soon as the effect has run.
 */
#include "2d/transitions/TransitionTurnOffTiles.h"

#include "2d/grid/TurnOffTiles.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionTurnOffTiles(),
                            [&](TransitionTurnOffTiles* made) { return made->initWithDuration(duration, scene); });
}

ActionInterval* TransitionTurnOffTiles::tilesWithGridSize(const Size& gridSize)
{
    return TurnOffTiles::create(_duration, gridSize);
}

} // namespace e2d

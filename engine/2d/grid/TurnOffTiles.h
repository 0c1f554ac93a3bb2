#pragma once
// Tiles switch off one by one in a random order until none is left. The
// order comes from the C library generator, seeded with the seed at start
// unless it is -1 (all bits set).

#include "2d/grid/ShuffledTilesAction.h"

#include <new>

namespace e2d {

class TurnOffTiles : public ShuffledTilesAction {
public:
    // Null when the arguments are refused.
    static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed)
    {
        return initialised(new (std::nothrow) TurnOffTiles(), duration, gridSize, seed);
    }
    TurnOffTiles* clone() const override { return create(_duration, _gridSize, _seed); }
    // Creation without a seed seeds with 0.
    static TurnOffTiles* create(float duration, const Size& gridSize);
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

    void update(float time) override;

protected:
    TurnOffTiles() = default;
};

} // namespace e2d

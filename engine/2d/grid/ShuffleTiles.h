#pragma once
// Every tile travels to the place of another, in a random permutation
// drawn from the C library generator (seeded with the seed at start unless
// it is -1, all bits set).

#include "2d/grid/ShuffledTilesAction.h"

#include <vector>

#include <new>

namespace e2d {

class ShuffleTiles : public ShuffledTilesAction {
public:
    // Null when the arguments are refused.
    static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed)
    {
        return initialised(new (std::nothrow) ShuffleTiles(), duration, gridSize, seed);
    }
    ShuffleTiles* clone() const override { return create(_duration, _gridSize, _seed); }
    // How many whole cells the tile at (column, row) travels.
    Size getDelta(const Size& pos) const;

    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ShuffleTiles() = default;
    // Where a tile is (in cells, moving) and how far it goes (whole cells).
    struct Tile {
        Vec2 position;
        Size delta;
    };
    std::vector<Tile> _tiles;
};

} // namespace e2d

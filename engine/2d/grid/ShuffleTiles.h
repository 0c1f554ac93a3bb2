#pragma once
// Every tile travels to the place of another, in a random permutation
// drawn from the C library generator (seeded with the seed at start unless
// it is -1, all bits set).

#include "2d/grid/GridEffect.h"
#include "2d/grid/ShuffledTilesAction.h"

#include <vector>

namespace e2d {

class ShuffleTiles : public GridEffect<ShuffleTiles, ShuffledTilesAction> {
public:
    // How many whole cells the tile at (column, row) travels.
    Size getDelta(const Size& pos) const;

    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    friend GridEffect;
    ShuffleTiles() = default;
    // Where a tile is (in cells, moving) and how far it goes (whole cells).
    struct Tile {
        Vec2 position;
        Size delta;
    };
    std::vector<Tile> _tiles;
};

} // namespace e2d

#pragma once
// Every tile travels to the place of another, in a random permutation
// drawn from the C library generator (seeded with the seed at start unless
// it is -1, all bits set).

#include "2d/grid/TiledGrid3DAction.h"
#include "vector"

namespace e2d {

class ShuffleTiles : public TiledGrid3DAction {
public:
    // Null when the arguments are refused.
    static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    // How many whole cells the tile at (column, row) travels.
    Size getDelta(const Size& pos) const;

    void startWithTarget(Node* target) override;
    void update(float time) override;
    ShuffleTiles* clone() const override;

protected:
    ShuffleTiles() = default;
    // Where a tile is (in cells, moving) and how far it goes (whole cells).
    struct Tile {
        Vec2 position;
        Size delta;
    };
    unsigned int _seed{};
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
    std::vector<Tile> _tiles;
};

} // namespace e2d

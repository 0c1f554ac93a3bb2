#pragma once
// Base of the tile effects that take the tiles in a random order: at each
// start the tile numbers are shuffled with the C library generator, seeded
// with the seed first unless it is -1 (all bits set).

#include "2d/grid/TiledGrid3DAction.h"

#include <vector>

namespace e2d {

class ShuffledTilesAction : public TiledGrid3DAction {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    void startWithTarget(Node* target) override;

    const std::vector<unsigned int>& getTilesOrder() const { return _tilesOrder; }

protected:
    ShuffledTilesAction() = default;

    unsigned int _seed{};
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
};

} // namespace e2d

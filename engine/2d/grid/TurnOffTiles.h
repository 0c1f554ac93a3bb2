#pragma once
// Tiles switch off one by one in a random order until none is left. The
// order comes from the C library generator, seeded with the seed at start
// unless it is -1 (all bits set).

#include "2d/grid/TiledGrid3DAction.h"
#include "vector"

namespace e2d {

class TurnOffTiles : public TiledGrid3DAction {
public:
    // Null when the arguments are refused.
    static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    // Creation without a seed seeds with 0.
    static TurnOffTiles* create(float duration, const Size& gridSize);
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);
    const std::vector<unsigned int>& getTilesOrder() const { return _tilesOrder; }

    void startWithTarget(Node* target) override;
    void update(float time) override;
    TurnOffTiles* clone() const override;

protected:
    TurnOffTiles() = default;
    unsigned int _seed{};
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
};

} // namespace e2d

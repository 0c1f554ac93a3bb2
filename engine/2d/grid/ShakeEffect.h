#pragma once
// Base of the grid effects that move points by random whole offsets within
// a range: x and y, and z too when asked. A range of 0 moves nothing. Base
// is Grid3DAction or TiledGrid3DAction.

#include "2d/grid/Grid3DAction.h"
#include "2d/grid/TiledGrid3DAction.h"

#include <cstdlib>
#include <tuple>

namespace e2d {

template <class Base> class ShakeEffect : public Base {
public:
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
    {
        if (!Base::initWithDuration(duration, gridSize))
            return false;
        _range = range;
        _shakeZ = shakeZ;
        return true;
    }

    using Parameters = std::tuple<int, bool>;
    Parameters parameters() const { return {_range, _shakeZ}; }

protected:
    ShakeEffect() = default;

    // One random offset in [-range, range).
    float offset() const { return static_cast<float>(std::rand() % (_range * 2) - _range); }

    // Every tile on its own: all four corners in x, then in y, then in z.
    void shakeTiles()
    {
        this->moveTiles([this](TileQuad& quad, const Vec2&) {
            for (Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
                corner->x += offset();
            for (Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
                corner->y += offset();
            if (_shakeZ) {
                for (Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
                    corner->z += offset();
            }
        });
    }

    int _range{};
    bool _shakeZ{};
};

} // namespace e2d

#pragma once
// The grid effects share this code: create and clone are written once here,
// and each effect supplies only its update (the formula). Base holds the
// effect's values (WaveEffect, ShakeEffect, ShuffledTilesAction, or a grid
// action with none), names their types in Parameters (a std::tuple) and hands
// them back from parameters(); create takes them after the duration and the
// grid size:
//
//     class Waves3D : public GridEffect<Waves3D, WaveEffect<Grid3DAction>> { ... };
//     Waves3D::create(duration, gridSize, waves, amplitude);
//
// Each effect keeps its constructor protected and befriends the template.

#include "2d/grid/GridAction.h"

#include <new>
#include <tuple>

namespace e2d {

template <class Self, class Base, class Parameters = typename Base::Parameters> class GridEffect;

template <class Self, class Base, class... Values> class GridEffect<Self, Base, std::tuple<Values...>> : public Base {
public:
    // Null when the arguments are refused.
    static Self* create(float duration, const Size& gridSize, Values... values)
    {
        return Base::initialised(new (std::nothrow) Self(), duration, gridSize, values...);
    }

    // A fresh effect made with the same values.
    GridEffect* clone() const override
    {
        return std::apply(
            [this](const Values&... values) { return create(this->_duration, this->_gridSize, values...); },
            this->parameters());
    }

protected:
    GridEffect() = default;
};

} // namespace e2d

#pragma once
// A lens bulging the picture in depth around a position. The mesh is
// computed once per change of position, not every frame.

#include "2d/grid/Grid3DAction.h"

namespace e2d {

class Lens3D : public Grid3DAction {
public:
    // Null when the arguments are refused.
    static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);
    float getLensEffect() const { return _lensEffect; }
    void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
    void setConcave(bool concave) { _concave = concave; }
    const Vec2& getPosition() const { return _position; }
    // Marks the mesh for recomputation only when the position changes.
    void setPosition(const Vec2& position)
    {
        if (!position.equals(_position)) {
            _position = position;
            _dirty = true;
        }
    }

    void update(float time) override;
    Lens3D* clone() const override;

protected:
    Lens3D() = default;
    Vec2 _position{};
    float _radius{};
    float _lensEffect = 0.7f;
    bool _concave = false;
    bool _dirty = true;
};

} // namespace e2d

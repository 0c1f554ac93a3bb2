#pragma once
// The light inputs of the lit programs, gathered from a scene's lights: the
// enabled lights whose flag shares a bit with the lit object's light mask,
// in the eye space of the camera drawing, as many of each kind as the lit
// programs were built for (the ambient lights are summed). Colours are the
// light's colour times its intensity.
//
// The program state keeps pointers to the arrays held here, so the object
// must stay alive and unchanged until the draw that uses them has run; a
// lit node keeps one and refreshes it when it queues its draw.
// Main thread only.

#include "math/Mat4.h"
#include "math/Vec3.h"

#include <vector>

namespace e2d {

class BaseLight;
class GLProgramState;

class LightUniforms {
public:
    void update(const std::vector<BaseLight*>& lights, unsigned int lightMask, const Mat4& viewMatrix);
    void applyTo(GLProgramState* state) const;

    const Vec3& getAmbientColor() const { return _ambientColor; }
    const std::vector<Vec3>& getDirectionalColors() const { return _dirColors; }
    const std::vector<Vec3>& getDirectionalDirections() const { return _dirDirections; }
    const std::vector<Vec3>& getPointPositions() const { return _pointPositions; }
    const std::vector<float>& getPointRangeInverses() const { return _pointRangeInverses; }

private:
    Vec3 _ambientColor;
    std::vector<Vec3> _dirColors;
    std::vector<Vec3> _dirDirections;
    std::vector<Vec3> _pointColors;
    std::vector<Vec3> _pointPositions;
    std::vector<float> _pointRangeInverses;
    std::vector<Vec3> _spotColors;
    std::vector<Vec3> _spotPositions;
    std::vector<Vec3> _spotDirections;
    std::vector<float> _spotInnerCos;
    std::vector<float> _spotOuterCos;
    std::vector<float> _spotRangeInverses;
};

} // namespace e2d

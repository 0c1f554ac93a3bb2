#pragma once
// One collision contour of a sprite display and its vertices as last
// placed in the armature's parent space.

#include "base/Ref.h"
#include "editor-support/studio/armature/ContourData.h"
#include "math/Vec2.h"

#include <vector>

namespace studio {

class ColliderBody : public e2d::Ref {
public:
    // Retains the contour; every placed vertex starts at (0, 0).
    explicit ColliderBody(ContourData* contour);
    ~ColliderBody() override;

    virtual const std::vector<e2d::Vec2>& getTransformedVertices() const { return _transformedVertices; }
    ContourData* getContourData() const { return _contour; }
    std::vector<e2d::Vec2>& transformedVertices() { return _transformedVertices; }

private:
    std::vector<e2d::Vec2> _transformedVertices;
    ContourData* _contour = nullptr;
};

} // namespace studio

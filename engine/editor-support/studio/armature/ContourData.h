#pragma once
// One collision polygon of a texture, in the texture's own coordinates.

#include "base/Ref.h"
#include "math/Vec2.h"

#include <vector>

namespace studio {

class ContourData : public e2d::Ref {
public:
    static ContourData* create();

    ContourData() = default;
    ~ContourData() override = default;

    virtual bool init() { return true; }
    virtual void addVertex(e2d::Vec2& vertex) { vertices.push_back(vertex); }

    std::vector<e2d::Vec2> vertices;
};

} // namespace studio

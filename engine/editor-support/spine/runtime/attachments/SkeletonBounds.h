#pragma once
// The bounding-box polygons a posed skeleton shows, in skeleton space, for
// touch and hit tests: which box contains a point, which one a segment
// crosses, and the rectangle round all of them.

#include <vector>

namespace spine {

class BoundingBoxAttachment;
class Skeleton;
struct Slot;

class SkeletonBounds {
public:
    struct Polygon {
        const Slot* slot = nullptr;
        const BoundingBoxAttachment* box = nullptr;
        // x, y per vertex.
        std::vector<float> vertices;
    };

    // Collects the boxes of the slots shown now (bones of the worn skins
    // only), in draw order; the skeleton's world transform must be current.
    void update(const Skeleton& skeleton);

    const std::vector<Polygon>& getPolygons() const { return _polygons; }
    // The rectangle round every polygon (all 0 without any).
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;

    // The box drawn in front (the last in draw order) whose polygon contains
    // the point, or null.
    const BoundingBoxAttachment* containsPoint(float x, float y) const;
    // The front box whose outline the segment crosses, or null.
    const BoundingBoxAttachment* intersectsSegment(float x1, float y1, float x2, float y2) const;

    // Even-odd rule: a point on no edge is inside when a ray from it crosses
    // the outline an odd number of times.
    static bool polygonContainsPoint(const std::vector<float>& polygon, float x, float y);
    static bool polygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

private:
    std::vector<Polygon> _polygons;
};

} // namespace spine

/*
 * Takes a snapshot of the visible bounding boxes as skeleton-space polygons and answers hit
 * queries against it. The update refills the polygons and the rectangle round them, and the
 * queries read only that copy, so it must run again after the pose, draw order or attachments
 * change. The polygons keep plain pointers to slots and boxes, which must outlive the snapshot.
 */
#include "editor-support/spine/runtime/attachments/SkeletonBounds.h"

#include "editor-support/spine/runtime/attachments/BoundingBoxAttachment.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>

namespace spine {

void SkeletonBounds::update(const Skeleton& skeleton)
{
    _polygons.clear();
    minX = minY = maxX = maxY = 0.0f;
    bool first = true;
    for (const Slot* slot : skeleton.getDrawOrder()) {
        // The type test must come before the downcast below, and the null test before both.
        if (!slot->bone.active || !slot->attachment || slot->attachment->getType() != AttachmentType::BoundingBox)
            continue;
        const auto* box = static_cast<const BoundingBoxAttachment*>(slot->attachment);
        Polygon polygon;
        polygon.slot = slot;
        polygon.box = box;
        // Sized before the call, which writes worldVerticesLength floats straight into the buffer.
        polygon.vertices.resize(static_cast<std::size_t>(box->worldVerticesLength));
        box->computeWorldVertices(*slot, polygon.vertices.data());
        for (std::size_t i = 0; i + 1 < polygon.vertices.size(); i += 2) {
            const float x = polygon.vertices[i], y = polygon.vertices[i + 1];
            // The first vertex replaces the zeros; otherwise the rectangle would always reach to
            // the origin.
            if (first) {
                minX = maxX = x;
                minY = maxY = y;
                first = false;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        _polygons.push_back(std::move(polygon));
    }
}

const BoundingBoxAttachment* SkeletonBounds::containsPoint(float x, float y) const
{
    // The common rectangle rejects most distant points before any polygon is walked.
    if (_polygons.empty() || x < minX || x > maxX || y < minY || y > maxY)
        return nullptr;
    // Walked backwards, so the box drawn last wins where several overlap.
    for (auto it = _polygons.rbegin(); it != _polygons.rend(); ++it)
        if (polygonContainsPoint(it->vertices, x, y))
            return it->box;
    return nullptr;
}

const BoundingBoxAttachment* SkeletonBounds::intersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (auto it = _polygons.rbegin(); it != _polygons.rend(); ++it)
        if (polygonIntersectsSegment(it->vertices, x1, y1, x2, y2))
            return it->box;
    return nullptr;
}

bool SkeletonBounds::polygonContainsPoint(const std::vector<float>& polygon, float x, float y)
{
    const std::size_t n = polygon.size() / 2;
    bool inside = false;
    // j trails i by one, starting at the last vertex, so the closing edge is tested too. An empty
    // polygon never enters the loop.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = polygon[2 * i], yi = polygon[2 * i + 1];
        // Only an edge with ends on different sides of y reaches the division, so yj - yi is not
        // zero there. In the square from (0, 0) to (4, 4), the point (1, 2) has just the edge at x
        // = 4 to its right: one flip, inside.
        const float xj = polygon[2 * j], yj = polygon[2 * j + 1];
        // The edge straddles the horizontal line through the point and
        // crosses it to the point's right.
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

// Tests the outline only: a segment wholly inside the polygon gives false.
bool SkeletonBounds::polygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2)
{
    const std::size_t n = polygon.size() / 2;
    const float dx = x2 - x1, dy = y2 - y1;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float ax = polygon[2 * j], ay = polygon[2 * j + 1];
        const float ex = polygon[2 * i] - ax, ey = polygon[2 * i + 1] - ay;
        const float denominator = dx * ey - dy * ex;
        if (denominator == 0.0f)
            continue; // parallel
        // Where the two lines meet, as fractions along the segment (s) and
        // the edge (t); both must lie within 0..1.
        const float s = ((ax - x1) * ey - (ay - y1) * ex) / denominator;
        // For the segment (0, 0) to (4, 0) and the edge (2, -1) to (2, 3), the denominator is 16,
        // s is 0.5 and t is 0.25: they meet at (2, 0).
        const float t = ((ax - x1) * dy - (ay - y1) * dx) / denominator;
        if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f)
            return true;
    }
    return false;
}

} // namespace spine

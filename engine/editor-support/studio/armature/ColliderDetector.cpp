/*
 * Turns contours into bodies and, while active, rewrites each body's placed vertices from its
 * contour, so that repeated updates do not accumulate.
 */
#include "editor-support/studio/armature/ColliderDetector.h"

#include "math/AffineTransform.h"

#include <new>

namespace studio {

ColliderDetector* ColliderDetector::create(Bone* bone)
{
    auto* detector = new (std::nothrow) ColliderDetector();
    if (detector && detector->init(bone)) {
        detector->autorelease();
        return detector;
    }
    delete detector;
    return nullptr;
}

bool ColliderDetector::init()
{
    _bodies.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone)
{
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContour(ContourData* contour)
{
    if (!contour) {
        return;
    }
    auto* body = new (std::nothrow) ColliderBody(contour);
    if (!body) {
        return;
    }
    _bodies.pushBack(body);
    // The list holds its own reference after pushBack, so dropping the creation reference leaves
    // the body to the list.
    body->release();
}

void ColliderDetector::addContours(const e2d::Vector<ContourData*>& contours)
{
    for (ContourData* contour : contours) {
        addContour(contour);
    }
}

void ColliderDetector::updateTransform(const e2d::Mat4& t)
{
    if (!_active) {
        return;
    }
    for (ColliderBody* body : _bodies) {
        const std::vector<e2d::Vec2>& vertices = body->getContourData()->vertices;
        std::vector<e2d::Vec2>& placed = body->transformedVertices();
        // The contour may have gained vertices since the body was made, so the buffer is matched
        // to it first.
        placed.resize(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // A contour vertex (10, 0) under a pure translation by (5, 5) is placed at (15, 5).
            placed[i] = e2d::pointApplyTransform(vertices[i], t);
        }
    }
}

} // namespace studio

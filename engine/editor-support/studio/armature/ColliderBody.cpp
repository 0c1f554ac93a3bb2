/*
 * Ties a body's life to its contour: the constructor's retain is paired with the destructor's
 * release, and a null contour skips both.
 */
#include "editor-support/studio/armature/ColliderBody.h"

namespace studio {

ColliderBody::ColliderBody(ContourData* contour) : _contour(contour)
{
    if (_contour) {
        _contour->retain();
        _transformedVertices.assign(_contour->vertices.size(), e2d::Vec2());
    }
}

ColliderBody::~ColliderBody()
{
    if (_contour) {
        _contour->release();
    }
}

} // namespace studio

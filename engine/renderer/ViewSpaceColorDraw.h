#pragma once

#include "math/Color4F.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

namespace e2d {

class GLProgram;

// Draws solid-colour shapes whose corners are already in view space (layers,
// bone and skeleton markers): the program has no model-view step, the corners
// and their float colours go straight from client memory.
class ViewSpaceColorDraw {
public:
    // The point (x, y, z, 1) through the model-view, divided by w.
    static Vec3 toViewSpace(const Mat4& modelView, const Vec2& point, float z);

    // Draws `vertexCount` corners as runs of `verticesPerShape` with `mode`
    // (a strip or fan each) and counts one batch of `vertexCount` vertices in
    // the frame statistics. Does nothing without a program.
    static void draw(GLProgram* program, const Mat4& transform, const Vec3* positions, const Color4F* colors,
                     const BlendFunc& blend, GLenum mode, int vertexCount, int verticesPerShape);
};

} // namespace e2d

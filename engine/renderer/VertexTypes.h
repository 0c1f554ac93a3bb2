#pragma once
// The vertex records drawn by the renderer and the atlases, and the blend
// factor pair every drawn node carries.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

namespace e2d {

struct Tex2F {
    GLfloat u = 0;
    GLfloat v = 0;
    Tex2F() = default;
    Tex2F(GLfloat uu, GLfloat vv) : u(uu), v(vv) {}
};

// 24 bytes: position at 0, colour (normalised bytes) at 12, texcoord at 16.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "the renderer's vertex layout is 24 bytes");

// Switches the position, colour and texture-coordinate attribute arrays on
// (only those, through the GL state cache) and points them at V3F_C4B_T2F
// vertices from the start of the bound array buffer.
void useAttribsOfV3F_C4B_T2F();
// The same for a VAO being recorded, whose switches the GL state cache does
// not track: each array is switched on directly.
void enableAndPointAttribsAtV3F_C4B_T2F();

// Four vertices: top-left, bottom-left, top-right, bottom-right.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is four 24-byte vertices");

struct BlendFunc {
    GLenum src;
    GLenum dst;

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }
};

inline const BlendFunc BlendFunc::DISABLE = {GL_ONE, GL_ZERO};
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA, GL_ONE};

} // namespace e2d

#pragma once
// The few foundation types the renderer builds on: reference counting, the
// maths values and colours. They come from engine/base and engine/math; until
// those headers exist in a checkout this header supplies minimal stand-ins with
// the same names and the same behaviour for what the renderer uses, so the
// renderer builds on its own. Once the real headers are present the stand-ins
// compile away.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if __has_include("base/Ref.h")
#include "base/Ref.h"
#if __has_include("base/AutoreleasePool.h")
#include "base/AutoreleasePool.h"
#endif
#if __has_include("base/PoolManager.h")
#include "base/PoolManager.h"
#endif
#else
#define E2D_RENDERER_STANDIN_REF 1
namespace e2d {
class Ref {
public:
    virtual ~Ref() = default;
    void retain() { ++_referenceCount; }
    void release()
    {
        if (--_referenceCount == 0)
            delete this;
    }
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    unsigned int _referenceCount = 1;
};

class AutoreleasePool {
public:
    void addObject(Ref* object) { _managedObjects.push_back(object); }
    void clear()
    {
        std::vector<Ref*> taken;
        taken.swap(_managedObjects);
        for (Ref* object : taken)
            object->release();
    }

private:
    std::vector<Ref*> _managedObjects;
};

class PoolManager {
public:
    static PoolManager* getInstance()
    {
        static PoolManager manager;
        return &manager;
    }
    AutoreleasePool* getCurrentPool() { return &_pool; }

private:
    AutoreleasePool _pool;
};

inline Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}
} // namespace e2d
#endif

#if __has_include("math/Mat4.h")
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#else
#define E2D_RENDERER_STANDIN_MATH 1
namespace e2d {
struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
};
struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    Vec4() = default;
    Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};
class Mat4 {
public:
    float m[16];
    static const Mat4 IDENTITY;
    Mat4() { setIdentity(); }
    void setIdentity()
    {
        std::memset(m, 0, sizeof(m));
        m[0] = m[5] = m[10] = m[15] = 1.0f;
    }
    static void multiply(const Mat4& a, const Mat4& b, Mat4* dst)
    {
        float r[16];
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum = std::fma(a.m[4 * k + row], b.m[4 * c + k], sum);
                r[4 * c + row] = sum;
            }
        std::memcpy(dst->m, r, sizeof(r));
    }
    Mat4 operator*(const Mat4& other) const
    {
        Mat4 r;
        multiply(*this, other, &r);
        return r;
    }
    static void createTranslation(float x, float y, float z, Mat4* dst)
    {
        dst->setIdentity();
        dst->m[12] = x;
        dst->m[13] = y;
        dst->m[14] = z;
    }
    void transformVector(float x, float y, float z, float w, Vec3* dst) const
    {
        dst->x = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
        dst->y = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
        dst->z = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    }
    void transpose()
    {
        for (int c = 0; c < 4; ++c)
            for (int r = c + 1; r < 4; ++r) {
                float t = m[4 * c + r];
                m[4 * c + r] = m[4 * r + c];
                m[4 * r + c] = t;
            }
    }
    bool inverse();
};
inline const Mat4 Mat4::IDENTITY{};
inline bool Mat4::inverse()
{
    float a0 = m[0] * m[5] - m[1] * m[4], a1 = m[0] * m[6] - m[2] * m[4], a2 = m[0] * m[7] - m[3] * m[4];
    float a3 = m[1] * m[6] - m[2] * m[5], a4 = m[1] * m[7] - m[3] * m[5], a5 = m[2] * m[7] - m[3] * m[6];
    float b0 = m[8] * m[13] - m[9] * m[12], b1 = m[8] * m[14] - m[10] * m[12], b2 = m[8] * m[15] - m[11] * m[12];
    float b3 = m[9] * m[14] - m[10] * m[13], b4 = m[9] * m[15] - m[11] * m[13], b5 = m[10] * m[15] - m[11] * m[14];
    float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    if (std::fabs(det) <= 2e-37f)
        return false;
    float inv[16] = {
        m[5] * b5 - m[6] * b4 + m[7] * b3,   -m[1] * b5 + m[2] * b4 - m[3] * b3,
        m[13] * a5 - m[14] * a4 + m[15] * a3, -m[9] * a5 + m[10] * a4 - m[11] * a3,
        -m[4] * b5 + m[6] * b2 - m[7] * b1,  m[0] * b5 - m[2] * b2 + m[3] * b1,
        -m[12] * a5 + m[14] * a2 - m[15] * a1, m[8] * a5 - m[10] * a2 + m[11] * a1,
        m[4] * b4 - m[5] * b2 + m[7] * b0,   -m[0] * b4 + m[1] * b2 - m[3] * b0,
        m[12] * a4 - m[13] * a2 + m[15] * a0, -m[8] * a4 + m[9] * a2 - m[11] * a0,
        -m[4] * b3 + m[5] * b1 - m[6] * b0,  m[0] * b3 - m[1] * b1 + m[2] * b0,
        -m[12] * a3 + m[13] * a1 - m[14] * a0, m[8] * a3 - m[9] * a1 + m[10] * a0};
    float k = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        m[i] = inv[i] * k;
    return true;
}
} // namespace e2d
#endif

#if __has_include("math/Rect.h")
#include "math/Rect.h"
#if __has_include("math/Size.h")
#include "math/Size.h"
#endif
#else
#define E2D_RENDERER_STANDIN_GEOMETRY 1
namespace e2d {
struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
};
struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
};
} // namespace e2d
#endif

#if __has_include("math/Color.h")
#include "math/Color.h"
#elif __has_include("math/Colors.h")
#include "math/Colors.h"
#elif __has_include("math/Color4B.h")
#include "math/Color3B.h"
#include "math/Color4B.h"
#include "math/Color4F.h"
#else
#define E2D_RENDERER_STANDIN_COLOR 1
namespace e2d {
struct Color3B {
    uint8_t r = 0, g = 0, b = 0;
    Color3B() = default;
    Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
};
struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    Color4B() = default;
    Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
};
struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    Color4F() = default;
    Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};
} // namespace e2d
#endif

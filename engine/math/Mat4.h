#pragma once

#include "math/MathUtil.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

#include <cstddef>

namespace e2d {

class Quaternion;

// 4x4 matrix, column-major: the element of row r and column c is m[4c + r],
// the translation is m[12], m[13], m[14]. Vectors are columns multiplied on
// the right (M·v).
class Mat4 {
public:
    float m[16];

    // Identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Values given row by row (m11, m12, m13, m14, m21, ...), stored column-major.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
                   float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44}
    {
    }

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;

    void setIdentity();
    bool isIdentity() const;

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                             float upY, float upZ, Mat4* dst);
    // The unit axes of a view from eye towards target: z points back from
    // target to eye, x is up (normalised) cross z, y is z cross x.
    static void lookAtAxes(const Vec3& eye, const Vec3& target, const Vec3& up, Vec3* xaxis, Vec3* yaxis, Vec3* zaxis);
    // Field of view in degrees. A half-angle that is a multiple of a right
    // angle (0 or 180 degrees) has no projection: dst is left as it was.
    static void createPerspective(float fieldOfViewDegrees, float aspectRatio, float zNearPlane, float zFarPlane,
                                  Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                            float zFarPlane, Mat4* dst);
    // q is taken to be of unit length.
    static void createRotation(const Quaternion& q, Mat4* dst);
    // Counter-clockwise about axis; angle in radians.
    static void createRotation(const Vec3& axis, float angle, Mat4* dst);
    static void createRotationZ(float angle, Mat4* dst);
    static void createTranslation(const Vec3& translation, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createScale(float x, float y, float z, Mat4* dst);

    // Any output may be null. False (rotation not written) when a rotation is
    // asked for and a column is too short to divide by; the z scale is
    // negative when the matrix mirrors (negative determinant).
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const;
    void getScale(Vec3* scale) const { decompose(scale, nullptr, nullptr); }
    void getTranslation(Vec3* translation) const { decompose(nullptr, nullptr, translation); }

    float determinant() const;
    // False and unchanged when |determinant| <= 2e-37.
    bool inverse();
    // An inverted copy; a singular matrix comes back unchanged.
    Mat4 getInversed() const;

    // *this = *this · mat.
    void multiply(const Mat4& mat) { MathUtil::multiplyMatrix(m, mat.m, m); }
    void multiply(float scalar);
    // dst = m1 · m2; dst may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) { MathUtil::multiplyMatrix(m1.m, m2.m, dst->m); }

    // *this = *this · T(t).
    void translate(const Vec3& t);
    void translate(float x, float y, float z);

    // dst = first three components of M·(x, y, z, w): w = 1 for a point, 0 for a direction.
    void transformVector(float x, float y, float z, float w, Vec3* dst) const
    {
        MathUtil::transformVec4(m, x, y, z, w, &dst->x);
    }
    void transformVector(Vec4* vector) const { transformVector(*vector, vector); }
    void transformVector(const Vec4& vector, Vec4* dst) const { MathUtil::transformVec4(m, &vector.x, &dst->x); }
    // Each point taken as (x, y, z, 1), as transformPoint does, in one pass
    // (the four corners of a quad, a vertex batch). dst may be points itself.
    void transformPoints(const Vec3* points, std::size_t count, Vec3* dst) const
    {
        MathUtil::transformPoints(m, &points->x, count, &dst->x);
    }
    void transformPoint(Vec3* point) const { transformVector(point->x, point->y, point->z, 1.0f, point); }
    void transformPoint(const Vec3& point, Vec3* dst) const { transformVector(point.x, point.y, point.z, 1.0f, dst); }

    void transpose();
    Mat4 getTransposed() const;

    Mat4 operator*(const Mat4& mat) const
    {
        Mat4 r;
        MathUtil::multiplyMatrix(m, mat.m, r.m);
        return r;
    }
    Mat4& operator*=(const Mat4& mat);
    Vec4 operator*(const Vec4& v) const;
    bool operator==(const Mat4& mat) const;
    bool operator!=(const Mat4& mat) const { return !(*this == mat); }
};

static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Vec4) == 4 * sizeof(float),
              "vectors are handed to the kernels as packed float arrays");

} // namespace e2d

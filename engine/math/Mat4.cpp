/*
 * Builds, combines, inverts and takes apart 4x4 transforms. The create functions write through
 * dst, while the instance methods work on m in place or on a copy. Products, scalar multiples and
 * transposes go to MathUtil, whose kernels accept the same array as source and destination. The
 * inverse and the determinant share one set of 2x2 minors, and decompose uses the determinant's
 * sign to detect mirroring.
 */
#include "math/Mat4.h"

#include "math/MathUtil.h"
#include "math/Quaternion.h"

#include <cmath>
#include <cstring>

namespace e2d {

// Constant arguments to a constexpr constructor make these constant-initialised, so static
// initialisers in other files can already use them.
const Mat4 Mat4::IDENTITY(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
const Mat4 Mat4::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

void Mat4::setIdentity()
{
    std::memcpy(m, IDENTITY.m, sizeof(m));
}

bool Mat4::isIdentity() const
{
    // Compares bits, so it is stricter than operator==: createRotationZ(0) stores -0.0f in m[4]
    // and does not count as identity here.
    return std::memcmp(m, IDENTITY.m, sizeof(m)) == 0;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                        float upY, float upZ, Mat4* dst)
{
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 xaxis, yaxis, zaxis;
    lookAtAxes(eye, Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), &xaxis, &yaxis, &zaxis);

    // The axes fill the rows, which inverts the camera's rotation, and the last column then moves
    // eye to the origin. With eye (0,0,5), target (0,0,0) and up (0,1,0) the axes are the world's
    // own and d[14] is -5.
    float* d = dst->m;
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    d[12] = -Vec3::dot(xaxis, eye);
    d[13] = -Vec3::dot(yaxis, eye);
    d[14] = -Vec3::dot(zaxis, eye);
    d[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfViewDegrees, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst)
{
    const float theta = fieldOfViewDegrees * 0.017453292f * 0.5f;
    // tan() has no finite value to invert at a multiple of a right angle.
    if (std::fabs(std::fmod(theta, 1.5707964f)) < 0.000001f)
        return;
    // The cotangent of the half angle: 90 degrees gives about 1. The aspect ratio must not be zero
    // and the two planes must differ, since both are divided by.
    const float f = 1.0f / std::tan(theta);
    const float k = 1.0f / (zFarPlane - zNearPlane);
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = (1.0f / aspectRatio) * f;
    dst->m[5] = f;
    dst->m[10] = -(zNearPlane + zFarPlane) * k;
    // Makes the resulting w equal to -z, so dividing by w shrinks what is farther away. Depth runs
    // from -1 at the near plane to 1 at the far one: for planes 1 and 3, m[10] is -2 and m[14] is
    // -3, so z = -1 gives -1/1 and z = -3 gives 3/3.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFarPlane * zNearPlane * k;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
    // Maps the box to -1..1 on each axis, so opposite bounds must differ. With left 0 and right
    // 800, m[0] is 0.0025 and m[12] is -1, which takes x = 800 to 1. The view looks down negative
    // z: z = -zNearPlane becomes -1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNearPlane - zFarPlane);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    dst->m[15] = 1.0f;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    // A quarter turn about z, q = (0, 0, 0.7071, 0.7071), gives d[0] = 0, d[1] = 1 and d[4] = -1,
    // so the x axis turns onto y.
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    float* d = dst->m;
    d[0] = 1.0f - q.y * y2 - q.z * z2;
    d[1] = q.x * y2 + q.w * z2;
    d[2] = q.x * z2 - q.w * y2;
    d[3] = 0.0f;
    d[4] = q.x * y2 - q.w * z2;
    d[5] = 1.0f - q.x * x2 - q.z * z2;
    d[6] = q.y * z2 + q.w * x2;
    d[7] = 0.0f;
    d[8] = q.x * z2 + q.w * y2;
    d[9] = q.y * z2 - q.w * x2;
    d[10] = 1.0f - q.x * x2 - q.y * y2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst)
{
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;

    float n = x * x + y * y + z * z;
    // The formula below is a rotation only for a unit axis. One no longer than 0.000001 is used
    // unscaled, so callers must pass a real direction.
    if (n != 1.0f) {
        n = std::sqrt(n);
        if (n > 0.000001f) {
            n = 1.0f / n;
            x *= n;
            y *= n;
            z *= n;
        }
    }

    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;

    float* d = dst->m;
    d[0] = c + t * x * x;
    d[1] = t * x * y + s * z;
    d[2] = t * x * z - s * y;
    d[3] = 0.0f;
    d[4] = t * x * y - s * z;
    d[5] = c + t * y * y;
    d[6] = t * y * z + s * x;
    d[7] = 0.0f;
    d[8] = t * x * z + s * y;
    d[9] = t * y * z - s * x;
    d[10] = c + t * z * z;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotationZ(float angle, Mat4* dst)
{
    // The identity supplies the elements not written below; createTranslation and createScale
    // depend on the same first step.
    dst->setIdentity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* dst)
{
    createTranslation(translation.x, translation.y, translation.z, dst);
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    dst->setIdentity();
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createScale(float x, float y, float z, Mat4* dst)
{
    dst->setIdentity();
    dst->m[0] = x;
    dst->m[5] = y;
    dst->m[10] = z;
}

// Scale is the length of the first three columns and rotation is what remains after dividing by
// it, so the columns are taken to be perpendicular; shear is not detected. Outputs are written as
// they become known: translation and scale are filled even when the rotation fails.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    if (translation) {
        translation->x = m[12];
        translation->y = m[13];
        translation->z = m[14];
    }
    if (!scale && !rotation)
        return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirroring matrix keeps its handedness in the z scale.
    if (determinant() < 0.0f)
        scaleZ = -scaleZ;

    if (scale) {
        scale->x = scaleX;
        scale->y = scaleY;
        scale->z = scaleZ;
    }
    if (!rotation)
        return true;

    if (scaleX < 2e-37f || scaleY < 2e-37f || std::fabs(scaleZ) < 2e-37f)
        return false;

    xaxis = xaxis / scaleX;
    yaxis = yaxis / scaleY;
    zaxis = zaxis / scaleZ;

    // For a unit rotation this sum is 4w², so s is 1/(4w) and each off-diagonal difference, such
    // as 4wx, yields its component. The identity gives 4, s = 0.25 and w = 1.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > 0.000001f) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // Near a half turn w is close to 0 and cannot be divided by, so the largest diagonal
        // element selects x, y or z instead. A half turn about x has diagonal 1, -1, -1: the root
        // is of 4, s is 0.25 and x is 1.
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

bool Mat4::getRotation(Quaternion* rotation) const
{
    return decompose(nullptr, rotation, nullptr);
}

namespace {

// The 2x2 minors of the upper and the lower two rows, which the determinant
// and the adjugate are both built from.
struct Mat4Minors {
    // The a fields come from m[0] to m[7] and the b fields from m[8] to m[15], each for the index
    // pairs 01, 02, 03, 12, 13, 23. mat4Minors and the binding in inverse() go by position, so the
    // order must stay.
    float a0, a1, a2, a3, a4, a5, b0, b1, b2, b3, b4, b5;

    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

Mat4Minors mat4Minors(const float* m)
{
    return Mat4Minors{m[0] * m[5] - m[1] * m[4],    m[0] * m[6] - m[2] * m[4],    m[0] * m[7] - m[3] * m[4],
                      m[1] * m[6] - m[2] * m[5],    m[1] * m[7] - m[3] * m[5],    m[2] * m[7] - m[3] * m[6],
                      m[8] * m[13] - m[9] * m[12],  m[8] * m[14] - m[10] * m[12], m[8] * m[15] - m[11] * m[12],
                      m[9] * m[14] - m[10] * m[13], m[9] * m[15] - m[11] * m[13], m[10] * m[15] - m[11] * m[14]};
}

} // namespace

float Mat4::determinant() const
{
    return mat4Minors(m).determinant();
}

// Each axis is read to form the next, so z, x, y is a fixed order and the three outputs must be
// distinct. eye must differ from target and up must not be parallel to the line between them, or
// an axis has no direction.
void Mat4::lookAtAxes(const Vec3& eye, const Vec3& target, const Vec3& up, Vec3* xaxis, Vec3* yaxis, Vec3* zaxis)
{
    const Vec3 upUnit = up.getNormalized();
    Vec3::subtract(eye, target, zaxis);
    zaxis->normalize();
    Vec3::cross(upUnit, *zaxis, xaxis);
    xaxis->normalize();
    Vec3::cross(*zaxis, *xaxis, yaxis);
    yaxis->normalize();
}

bool Mat4::inverse()
{
    const Mat4Minors minors = mat4Minors(m);
    const auto [a0, a1, a2, a3, a4, a5, b0, b1, b2, b3, b4, b5] = minors;
    const float det = minors.determinant();
    // The determinant falls with the cube of a uniform scale, so a scale of 1e-13 is already
    // refused.
    if (std::fabs(det) <= 2e-37f)
        return false;

    // The transposed cofactors, kept apart from m because later elements still need its old
    // values. For createScale(2, 4, 5), adj[0] is 20 and the determinant 40, giving 0.5.
    float adj[16];
    adj[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    adj[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    adj[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    adj[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
    adj[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    adj[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    adj[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    adj[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
    adj[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    adj[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    adj[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    adj[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
    adj[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    adj[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    adj[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    adj[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;

    MathUtil::multiplyMatrixScalar(adj, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const
{
    Mat4 copy(*this);
    copy.inverse();
    return copy;
}

void Mat4::multiply(float scalar)
{
    MathUtil::multiplyMatrixScalar(m, scalar, m);
}

void Mat4::translate(const Vec3& t)
{
    translate(t.x, t.y, t.z);
}

void Mat4::translate(float x, float y, float z)
{
    // T stands on the right, so it acts before the existing transform: after a scale of 2,
    // translate(3, 0, 0) puts m[12] at 6.
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(t);
}

void Mat4::transpose()
{
    MathUtil::transposeMatrix(m, m);
}

Mat4 Mat4::getTransposed() const
{
    Mat4 t(*this);
    t.transpose();
    return t;
}

Mat4& Mat4::operator*=(const Mat4& mat)
{
    multiply(mat);
    return *this;
}

Vec4 Mat4::operator*(const Vec4& v) const
{
    Vec4 r;
    transformVector(v, &r);
    return r;
}

bool Mat4::operator==(const Mat4& mat) const
{
    // Exact comparison without tolerance; a matrix holding a NaN is unequal even to itself.
    for (int i = 0; i < 16; ++i)
        if (m[i] != mat.m[i])
            return false;
    return true;
}

} // namespace e2d

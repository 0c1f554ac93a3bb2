/*
 * Tests the 4x4 matrix class and the raw kernels of MathUtil: storage order, inversion, products,
 * point transforms, projections, views and decomposition. Small helpers build translation, scale
 * and rotation matrices that the tests multiply into larger cases. Results that must match bit for
 * bit are compared with EXPECT_EQ, those that pass through rounding with a tolerance. In a product
 * such as T * R * S the rightmost factor acts on a vector first.
 */
#include "math/Mat4.h"
#include "math/MathUtil.h"
#include "math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using e2d::Mat4;
using e2d::MathUtil;
using e2d::Quaternion;
using e2d::Vec3;
using e2d::Vec4;

namespace {

const float kPi = 3.14159265f;

// The reported element number is the storage index, which runs down the columns: element 12 is row
// 0 of column 3.
void expectMat4Near(const Mat4& actual, const Mat4& expected, float tolerance, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << " element " << i;
}

// This helper and the two after it return the matrix by value instead of through a pointer, so
// that they can be chained in one product.
Mat4 mat4Translation(float x, float y, float z)
{
    Mat4 t;
    Mat4::createTranslation(x, y, z, &t);
    return t;
}

Mat4 mat4Scale(float x, float y, float z)
{
    Mat4 s;
    Mat4::createScale(x, y, z, &s);
    return s;
}

Mat4 mat4AxisRotation(const Vec3& axis, float angle)
{
    Mat4 r;
    Mat4::createRotation(axis, angle, &r);
    return r;
}

// Sum formed as the kernels promise: a plain product, then fused steps k = 1..3.
Mat4 mat4ReferenceProduct(const Mat4& a, const Mat4& b)
{
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Row r of column c is stored at 4 * c + r. The first product is rounded by itself and
            // each std::fma then rounds once, so changing the order of the steps could change the
            // last bits and break the exact comparisons.
            float sum = a.m[r] * b.m[4 * c];
            for (int k = 1; k < 4; ++k)
                sum = std::fma(a.m[4 * k + r], b.m[4 * c + k], sum);
            out.m[4 * c + r] = sum;
        }
    return out;
}

} // namespace

TEST(Mat4Test, RowByRowConstructorStoresColumnMajor)
{
    // The arguments are given row by row, but 5, the start of the second row, lands at index 1
    // because storage runs by column.
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m.m[0], 1);
    EXPECT_EQ(m.m[1], 5);
    EXPECT_EQ(m.m[4], 2);
    EXPECT_EQ(m.m[12], 4);
    EXPECT_EQ(m.m[15], 16);
    EXPECT_TRUE(Mat4().isIdentity());
    EXPECT_EQ(Mat4(), Mat4::IDENTITY);
    // The first and third rows add up to twice the second, so the rows are dependent and the
    // determinant is 0.
    EXPECT_FLOAT_EQ(m.determinant(), 0.0f);
    EXPECT_FLOAT_EQ(mat4Scale(2, 3, 4).determinant(), 24.0f);
}

TEST(Mat4Test, InverseTimesMatrixIsIdentity)
{
    Mat4 perspective;
    Mat4::createPerspective(60, 4.0f / 3.0f, 0.5f, 100, &perspective);
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1024, 1024, &ortho);
    Mat4 lookAt;
    Mat4::createLookAt(Vec3(3, 4, 5), Vec3(0, 1, 0), Vec3(0, 1, 0), &lookAt);
    Mat4 quatRotation;
    // The four halves have squares adding up to 1, so this is a unit quaternion and gives a pure
    // rotation.
    Mat4::createRotation(Quaternion(0.5f, 0.5f, 0.5f, 0.5f), &quatRotation);
    const struct {
        const char* name;
        Mat4 m;
    } cases[] = {
        {"identity", Mat4::IDENTITY},
        {"translation", mat4Translation(10, -20, 30)},
        {"scale", mat4Scale(2, 0.5f, -4)},
        {"rotation", mat4AxisRotation(Vec3(1, 2, 3), 0.7f)},
        {"quaternion", quatRotation},
        {"trs", mat4Translation(5, 6, 7) * mat4AxisRotation(Vec3(0, 0, 1), 1.2f) * mat4Scale(3, 2, 1)},
        {"shear", Mat4(1, 0.5f, 0, 2, 0.25f, 1, 0, -3, 0, 0, 1, 4, 0, 0, 0, 1)},
        {"general", Mat4(2, -1, 0, 1, 1, 3, -2, 0, 0, 1, 4, -1, 1, 0, 1, 2)},
        {"perspective", perspective},
        {"orthographic", ortho},
        {"look-at", lookAt},
    };
    for (const auto& c : cases) {
        // inverse() works in place, so the original stays in `c.m` for the products. Both orders
        // are checked because an error could cancel out in one of them.
        Mat4 inv = c.m;
        ASSERT_TRUE(inv.inverse()) << c.name;
        expectMat4Near(inv * c.m, Mat4::IDENTITY, 1e-5f, c.name);
        expectMat4Near(c.m * inv, Mat4::IDENTITY, 1e-5f, c.name);
        EXPECT_EQ(c.m.getInversed(), inv) << c.name;
    }
}

TEST(Mat4Test, SingularMatrixIsLeftUnchanged)
{
    Mat4 zeroColumn = mat4Translation(1, 2, 3);
    // Clears the x, y and z parts of the second column, which makes the determinant exactly 0.
    zeroColumn.m[4] = zeroColumn.m[5] = zeroColumn.m[6] = 0;
    Mat4 m = zeroColumn;
    EXPECT_FALSE(m.inverse());
    // Callers can tell the failure only by the return value; getInversed has none to give and
    // hands back the matrix unchanged.
    EXPECT_EQ(m, zeroColumn);
    EXPECT_EQ(zeroColumn.getInversed(), zeroColumn);
    // Just above the singularity limit still inverts.
    Mat4 tiny = mat4Scale(1e-12f, 1e-12f, 1e-12f);
    // The determinant is about 1e-36, small but still a normal float, so a coarse threshold near
    // zero would wrongly refuse it.
    EXPECT_TRUE(tiny.inverse());
}

TEST(Mat4Test, ProductIsFusedInColumnOrderAndMayAlias)
{
    const Mat4 a(0.1f, 0.7f, -1.3f, 2.9f, 3.1f, -0.2f, 0.33f, 1e-3f, 7.0f, 0.6f, -0.9f, 1.7f, 0.01f, 9.5f, 2.2f, -4.4f);
    const Mat4 b =
        mat4Translation(0.3f, -0.7f, 1.1f) * mat4AxisRotation(Vec3(1, 1, 0), 0.9f) * mat4Scale(1.5f, 0.75f, 3.3f);
    // Exact equality is meaningful because the reference takes the same rounding steps as the
    // product under test.
    const Mat4 expected = mat4ReferenceProduct(a, b);
    EXPECT_EQ(a * b, expected);

    // The destination is in turn the left operand, the right operand and both. Writing results
    // before all inputs are read would spoil the later elements.
    Mat4 left = a;
    Mat4::multiply(left, b, &left);
    EXPECT_EQ(left, expected);
    Mat4 right = b;
    Mat4::multiply(a, right, &right);
    EXPECT_EQ(right, expected);
    Mat4 self = a;
    self.multiply(self);
    EXPECT_EQ(self, mat4ReferenceProduct(a, a));
}

TEST(Mat4Test, TransformVectorTreatsWAsPointOrDirection)
{
    // The rotation acts first: (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 21, 30). With w
    // = 0 the translation drops out and (0, 1, 0) remains.
    const Mat4 m = mat4Translation(10, 20, 30) * mat4AxisRotation(Vec3(0, 0, 1), kPi / 2);
    Vec3 point;
    m.transformVector(1, 0, 0, 1, &point);
    EXPECT_NEAR(point.x, 10, 1e-5f);
    EXPECT_NEAR(point.y, 21, 1e-5f);
    EXPECT_NEAR(point.z, 30, 1e-5f);
    Vec3 direction;
    m.transformVector(1, 0, 0, 0, &direction);
    EXPECT_NEAR(direction.x, 0, 1e-6f);
    EXPECT_NEAR(direction.y, 1, 1e-6f);
    EXPECT_NEAR(direction.z, 0, 1e-6f);

    Vec4 v(1, 2, 3, 1);
    m.transformVector(&v);
    Vec4 full;
    m.transformVector(Vec4(1, 2, 3, 1), &full);
    EXPECT_EQ(v, full);
    EXPECT_EQ(m * Vec4(1, 2, 3, 1), full);
    // Worked by hand: (1, 2, 3) turns to (-2, 1, 3), and adding (10, 20, 30) gives (8, 21, 33).
    EXPECT_NEAR(full.x, 8, 1e-5f);
    EXPECT_NEAR(full.y, 21, 1e-5f);
    EXPECT_NEAR(full.z, 33, 1e-5f);
    EXPECT_EQ(full.w, 1);
}

TEST(Mat4Test, BatchTransformMatchesSinglePoints)
{
    const Mat4 m = mat4Translation(0.3f, -7, 2) * mat4AxisRotation(Vec3(1, 2, 3), 0.4f) * mat4Scale(1.5f, 0.7f, 2.2f);
    // Nine points: two groups of four and one left over.
    Vec3 points[9] = {{0, 0, 0}, {64.5f, 0, 0}, {0, 48.25f, 0}, {64.5f, 48.25f, 1}, {-3, 2, -1},
                      {1, 2, 3}, {-4, -5, -6},  {7.5f, 8, 9},   {0.1f, 0.2f, 0.3f}};
    Vec3 expected[9];
    for (int i = 0; i < 9; ++i)
        m.transformPoint(points[i], &expected[i]);
    Vec3 out[9];
    m.transformPoints(points, 9, out);
    // Must come after the call with a separate destination, as it overwrites the input points.
    m.transformPoints(points, 9, points);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(out[i], expected[i]) << i;
        EXPECT_EQ(points[i], expected[i]) << i;
    }
}

TEST(Mat4Test, TranslateMultipliesOnTheRight)
{
    Mat4 m = mat4AxisRotation(Vec3(0, 0, 1), kPi / 2);
    const Mat4 expected = m * mat4Translation(1, 2, 3);
    m.translate(Vec3(1, 2, 3));
    EXPECT_EQ(m, expected);
    // The offset (1, 2, 3) is itself turned by the rotation, giving (-2, 1, 3); multiplying on the
    // left would have left 1 and 2 here.
    EXPECT_NEAR(m.m[12], -2, 1e-6f);
    EXPECT_NEAR(m.m[13], 1, 1e-6f);
}

TEST(Mat4Test, TransposeSwapsRowsAndColumns)
{
    Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    m.transpose();
    EXPECT_EQ(m, Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
}

TEST(Mat4Test, PerspectiveMapsNearAndFarPlanes)
{
    Mat4 p;
    Mat4::createPerspective(60, 1.5f, 1, 100, &p);
    // The 60 degrees are the full vertical angle, so the tangent is taken of 30 degrees and f is
    // about 1.732. The horizontal element is divided by the aspect ratio.
    const float f = 1.0f / std::tan(60 * 0.017453292f * 0.5f);
    EXPECT_FLOAT_EQ(p.m[5], f);
    EXPECT_FLOAT_EQ(p.m[0], f / 1.5f);
    // Together with the 0 in element 15 this makes w equal to -z: 1 on the near plane and 100 on
    // the far one, by which clip.z is then divided.
    EXPECT_EQ(p.m[11], -1);
    EXPECT_EQ(p.m[15], 0);
    for (float z : {-1.0f, -100.0f}) {
        Vec4 clip;
        p.transformVector(Vec4(0, 0, z, 1), &clip);
        EXPECT_NEAR(clip.z / clip.w, z == -1.0f ? -1.0f : 1.0f, 1e-5f) << z;
    }
}

TEST(Mat4Test, PerspectiveWithoutAProjectionLeavesDestinationAlone)
{
    // An angle with no usable tangent of its half, 0 or a multiple of 180 degrees, must write
    // nothing; the nines reveal even a partial write.
    const Mat4 marker(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    for (float fov : {0.0f, 180.0f, 360.0f, -180.0f}) {
        Mat4 dst = marker;
        Mat4::createPerspective(fov, 1.0f, 0.1f, 10, &dst);
        EXPECT_EQ(dst, marker) << fov;
    }
}

TEST(Mat4Test, LookAtMovesEyeToOriginFacingMinusZ)
{
    Mat4 v;
    Mat4::createLookAt(Vec3(0, 0, 5), Vec3(0, 0, 0), Vec3(0, 1, 0), &v);
    expectMat4Near(v, mat4Translation(0, 0, -5), 1e-6f, "straight");

    const Vec3 eye(3, 4, 5), target(-1, 2, 0);
    // The up vector has length 2 here, so it need not be normalised by the caller.
    Mat4::createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 2, 0, &v);
    Vec3 e, t;
    v.transformPoint(eye, &e);
    v.transformPoint(target, &t);
    EXPECT_NEAR(e.length(), 0, 1e-5f);
    EXPECT_NEAR(t.x, 0, 1e-5f);
    EXPECT_NEAR(t.y, 0, 1e-5f);
    // The target lies straight ahead on the negative z axis at its distance from the eye: the
    // difference (4, 2, 5) has length sqrt(45), about 6.708.
    EXPECT_NEAR(t.z, -(eye - target).length(), 1e-5f);
    // Up stays up: a point above the target stays above in view space.
    Vec3 above;
    v.transformPoint(target + Vec3(0, 1, 0), &above);
    EXPECT_GT(above.y, 0);
}

TEST(Mat4Test, OrthographicMapsTheBoxOntoTheUnitCube)
{
    Mat4 o;
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &o);
    // The view looks along negative z, so a near distance of -1024 is the plane z = 1024 and maps
    // to -1, while z = -1024 maps to 1.
    const struct {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 1024}, {-1, -1, -1}},
        {{480, 320, -1024}, {1, 1, 1}},
        {{240, 160, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Vec3 r;
        o.transformPoint(c.in, &r);
        EXPECT_NEAR(r.x, c.out.x, 1e-6f);
        EXPECT_NEAR(r.y, c.out.y, 1e-6f);
        EXPECT_NEAR(r.z, c.out.z, 1e-6f);
    }
}

TEST(Mat4Test, RotationFactoriesAgree)
{
    const float angle = 0.8f;
    // The axis has length 3, yet the result must match the plain z rotation, so the axis is
    // normalised on the way.
    Mat4 fromAxis = mat4AxisRotation(Vec3(0, 0, 3), angle);
    Mat4 fromZ;
    Mat4::createRotationZ(angle, &fromZ);
    expectMat4Near(fromAxis, fromZ, 1e-6f, "z");

    Quaternion q;
    Quaternion::createFromAxisAngle(Vec3(1, -2, 0.5f), angle, &q);
    Mat4 fromQuat;
    Mat4::createRotation(q, &fromQuat);
    expectMat4Near(fromQuat, mat4AxisRotation(Vec3(1, -2, 0.5f), angle), 1e-6f, "quaternion");

    Vec3 r;
    fromZ.transformVector(1, 0, 0, 0, &r);
    EXPECT_NEAR(r.x, std::cos(angle), 1e-6f);
    EXPECT_NEAR(r.y, std::sin(angle), 1e-6f);
}

TEST(Mat4Test, DecomposeRecoversScaleRotationTranslation)
{
    // Each case builds translation * rotation * scale and expects the same parts back. In the
    // mirrored case the negative factor is on z, because decompose puts the sign of a negative
    // determinant there; a negative x factor would not come back as given.
    const struct {
        const char* name;
        Vec3 scale;
        Vec3 axis;
        float angle;
    } cases[] = {
        {"plain", {2, 3, 4}, {0, 0, 1}, 0.5f},
        {"tilted", {1, 0.5f, 0.25f}, {1, 1, 1}, 2.0f},
        // Half turns have trace 0 and take the three largest-diagonal branches.
        {"half turn x", {1, 2, 3}, {1, 0, 0}, kPi},
        {"half turn y", {1, 2, 3}, {0, 1, 0}, kPi},
        {"half turn z", {1, 2, 3}, {0, 0, 1}, kPi},
        {"mirrored", {2, 3, -4}, {0, 1, 0}, 0.3f},
    };
    for (const auto& c : cases) {
        Quaternion q;
        Quaternion::createFromAxisAngle(c.axis, c.angle, &q);
        Mat4 r;
        Mat4::createRotation(q, &r);
        const Mat4 m = mat4Translation(7, -8, 9) * r * mat4Scale(c.scale.x, c.scale.y, c.scale.z);

        Vec3 scale, translation;
        // Starts with values no valid rotation has, so that an output left unwritten is noticed.
        Quaternion rotation(9, 9, 9, 9);
        ASSERT_TRUE(m.decompose(&scale, &rotation, &translation)) << c.name;
        EXPECT_EQ(translation, Vec3(7, -8, 9)) << c.name;
        EXPECT_NEAR(scale.x, c.scale.x, 1e-5f) << c.name;
        EXPECT_NEAR(scale.y, c.scale.y, 1e-5f) << c.name;
        EXPECT_NEAR(scale.z, c.scale.z, 1e-5f) << c.name;
        // q and -q are the same rotation.
        const float sign =
            (rotation.x * q.x + rotation.y * q.y + rotation.z * q.z + rotation.w * q.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(rotation.x * sign, q.x, 1e-5f) << c.name;
        EXPECT_NEAR(rotation.y * sign, q.y, 1e-5f) << c.name;
        EXPECT_NEAR(rotation.z * sign, q.z, 1e-5f) << c.name;
        EXPECT_NEAR(rotation.w * sign, q.w, 1e-5f) << c.name;

        Quaternion onlyRotation;
        ASSERT_TRUE(m.getRotation(&onlyRotation));
        EXPECT_EQ(onlyRotation, rotation);
    }
}

TEST(Mat4Test, DecomposeOfANegativeDeterminantReportsNegativeZScale)
{
    // The determinant is -24. Taking the mirror on z leaves the scale (2, 3, -4), and the half
    // turn about y negates x and z, so the product has the diagonal (-2, 3, 4) again.
    const Mat4 mirror = mat4Scale(-2, 3, 4);
    ASSERT_LT(mirror.determinant(), 0);
    Vec3 scale;
    Quaternion rotation;
    ASSERT_TRUE(mirror.decompose(&scale, &rotation, nullptr));
    EXPECT_FLOAT_EQ(scale.x, 2);
    EXPECT_FLOAT_EQ(scale.y, 3);
    EXPECT_FLOAT_EQ(scale.z, -4);
    // Scale (2, 3, -4) after a half turn about y rebuilds the mirror.
    Mat4 r;
    Mat4::createRotation(rotation, &r);
    expectMat4Near(r * mat4Scale(scale.x, scale.y, scale.z), mirror, 1e-5f, "rebuilt");
}

TEST(Mat4Test, DecomposeOfAZeroColumnFailsOnlyForRotation)
{
    Mat4 m = mat4Translation(1, 2, 3);
    // A zero first column has no direction, so no rotation can be derived from it. Scale and
    // translation can still be read, and the call succeeds when no rotation is asked for.
    m.m[0] = m.m[1] = m.m[2] = 0;
    Vec3 scale, translation;
    Quaternion rotation(9, 9, 9, 9);
    EXPECT_FALSE(m.decompose(&scale, &rotation, &translation));
    // On failure the rotation keeps its old value while the translation is written all the same,
    // so a false result does not mean that all outputs are untouched.
    EXPECT_EQ(rotation, Quaternion(9, 9, 9, 9));
    EXPECT_EQ(translation, Vec3(1, 2, 3));
    EXPECT_TRUE(m.decompose(&scale, nullptr, &translation));
    EXPECT_EQ(scale, Vec3(0, 1, 1));
    EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));
}

// Calls the raw array functions with source and destination the same, for which each must take its
// inputs before overwriting them.
TEST(MathUtilTest, KernelsAcceptAliasedDestinations)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    // The array holds 1 to 16, so the 5 from index 4 moves to index 1 and the scalar step then
    // doubles it to 10.
    MathUtil::transposeMatrix(m, m);
    EXPECT_EQ(m[1], 5);
    EXPECT_EQ(m[4], 2);
    MathUtil::multiplyMatrixScalar(m, 2, m);
    EXPECT_EQ(m[1], 10);

    const Mat4 t = mat4Translation(1, 2, 3);
    float v[4] = {1, 1, 1, 1};
    MathUtil::transformVec4(t.m, v, v);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 3);
    EXPECT_EQ(v[2], 4);
    EXPECT_EQ(v[3], 1);

    float a[3] = {1, 0, 0};
    const float b[3] = {0, 1, 0};
    // The third component needs the old a[0]: 1*1 - 0*0 = 1. Had the first result, 0, been stored
    // there already, it would come out as 0.
    MathUtil::crossVec3(a, b, a);
    EXPECT_EQ(a[2], 1);
}

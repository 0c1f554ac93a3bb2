/*
 * Checks the camera actions through the eye, centre and up vectors they hold and through the
 * transform they give the node. An orbit turns a radius and two angles into an eye position when
 * update is called, after startWithTarget has filled in values given as NaN. Eye distances are
 * tiny multiples of the float epsilon, so the tests scale them up before comparing. The last test
 * uses the plain camera base to show what a clone leaves behind.
 */
#include "2d/motion/OrbitCamera.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/motion/ActionCamera.h"
#include "math/Vec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace e2d::test {
namespace {

// The unit of eye distance: a default camera has its eye at (0, 0, kEps), and an orbit's radius
// counts in multiples of it.
constexpr float kEps = 1.1920929e-7f;

class OrbitCameraTest : public NodeServicesTest {};

TEST_F(OrbitCameraTest, MovesTheEyeOverTheSphere)
{
    struct Case {
        const char* name;
        // angleZ tilts the eye away from the z axis and angleX turns it from x towards y, both in
        // degrees. The eye is radius * (sin Z cos X, sin Z sin X, cos Z). In the third case,
        // progress 0.5 gives radius 2 + 1 = 3 and a tilt of 45, so x and z are both 3 * sqrt(0.5).
        float radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX;
        float t;
        Vec3 eye; // in epsilons
    };
    const Case cases[] = {
        {"start on the axis", 1, 0, 0, 90, 0, 0, 0.0f, {0, 0, 1}},
        {"quarter turn down to x", 1, 0, 0, 90, 0, 0, 1.0f, {1, 0, 0}},
        {"half way, growing radius", 2, 2, 0, 90, 0, 0, 0.5f, {3 * std::sqrt(0.5f), 0, 3 * std::sqrt(0.5f)}},
        {"zenith 90, azimuth to y", 10, 0, 90, 0, 0, 90, 1.0f, {0, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        OrbitCamera* orbit =
            OrbitCamera::create(1.0f, c.radius, c.deltaRadius, c.angleZ, c.deltaAngleZ, c.angleX, c.deltaAngleX);
        orbit->startWithTarget(node);
        orbit->update(c.t);
        // Divided by kEps before comparing, since raw eye values near 1e-7 would lie within the
        // 1e-4 tolerance whatever the result.
        EXPECT_NEAR(orbit->getEye().x / kEps, c.eye.x, 1e-4f);
        EXPECT_NEAR(orbit->getEye().y / kEps, c.eye.y, 1e-4f);
        EXPECT_NEAR(orbit->getEye().z / kEps, c.eye.z, 1e-4f);
    }
}

TEST_F(OrbitCameraTest, NotANumberStartsFromTheCurrentEye)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Node* node = Node::create();
    // NaN asks for the current value, so radius and both angles come from the eye the action finds
    // at its start; only the tilt then changes, by 90 degrees.
    OrbitCamera* orbit = OrbitCamera::create(1.0f, nan, 0, nan, 90, nan, 0);
    orbit->startWithTarget(node);
    float radius = 0, zenith = 0, azimuth = 0;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_NEAR(radius, 1.0f, 1e-5f);
    EXPECT_NEAR(zenith, 0.0f, 1e-5f);
    orbit->update(1.0f);
    // The quarter turn ends on the x axis, which also shows that the azimuth, not compared above,
    // was found as 0.
    EXPECT_NEAR(orbit->getEye().x / kEps, 1.0f, 1e-4f);
    EXPECT_NEAR(orbit->getEye().z / kEps, 0.0f, 1e-4f);
    // The clone carries the values found at the start.
    OrbitCamera* copy = orbit->clone();
    copy->startWithTarget(node);
    // Progress 0 puts the copy at the found starting point on the z axis, not at x where the
    // original ended.
    copy->update(0.0f);
    EXPECT_NEAR(copy->getEye().z / kEps, 1.0f, 1e-4f);
}

TEST_F(OrbitCameraTest, TheLookAtTransformTurnsAboutTheAnchor)
{
    Node* node = Node::create();
    node->setContentSize(Size(100, 100));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(Vec2(50, 50));
    // Taken before the action starts, as the camera changes the node's transform from then on.
    const Mat4 before = node->getNodeToParentTransform();
    // Turned a quarter round the vertical: the eye looks from +x.
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1, 0, 90, 0, 0, 0);
    orbit->startWithTarget(node);
    orbit->update(1.0f);
    const Mat4 after = node->getNodeToParentTransform();
    // The anchor maps to the same place; a point right of it moves in depth.
    Vec4 anchor = after * Vec4(50, 50, 0, 1);
    EXPECT_NEAR(anchor.x, (before * Vec4(50, 50, 0, 1)).x, 1e-3f);
    EXPECT_NEAR(anchor.y, (before * Vec4(50, 50, 0, 1)).y, 1e-3f);
    Vec4 right = after * Vec4(100, 50, 0, 1);
    // The point lies 50 to the right of the anchor. Seen from the side, that distance leaves x,
    // which falls to the anchor's 50, and turns into depth; the sign of the depth is left open.
    EXPECT_NEAR(right.x, 50.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(right.z), 50.0f, 1e-3f);
}

TEST_F(OrbitCameraTest, ActionCameraCloneKeepsOnlyTheDefaults)
{
    Node* node = Node::create();
    ActionCamera* camera = OrbitCamera::create(3.0f, 1, 0, 0, 0, 0, 0);
    // With a target the setters act on a running camera; the second camera below is never started.
    camera->startWithTarget(node);
    camera->setEye(1, 2, 3);
    camera->setCenter(Vec3(0, 0, -1));
    EXPECT_EQ(camera->getEye(), Vec3(1, 2, 3));
    ActionCamera* plain = ActionCamera::create();
    plain->setEye(4, 5, 6); // no target: stored only
    ActionCamera* copy = plain->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.0f);
    // The copy returns to the default eye, not to the (4, 5, 6) stored in the camera it was cloned
    // from.
    EXPECT_EQ(copy->getEye(), Vec3(0, 0, kEps));
    EXPECT_EQ(copy->getCenter(), Vec3(0, 0, 0));
    EXPECT_EQ(copy->getUp(), Vec3(0, 1, 0));
    EXPECT_NE(camera->reverse(), nullptr);
}

} // namespace
} // namespace e2d::test

// Attachments that are not drawn: points (a position and a direction on a
// bone) and bounding boxes, and the bounds object that answers touch tests
// with them.

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/attachments/BoundingBoxAttachment.h"
#include "editor-support/spine/runtime/attachments/PointAttachment.h"
#include "editor-support/spine/runtime/attachments/SkeletonBounds.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace e2d {
namespace {

using test::skeletons::SkeletonJsonWriter;

class SkeletonHitTest : public test::SkeletonRuntimeFixture {};

TEST_F(SkeletonHitTest, PointsFollowTheirBone)
{
    SkeletonJsonWriter w;
    w.bone("root", "", 100, 50).bone("arm", "root", 10, 0, 90).boneExtra("\"scaleX\": 2");
    w.slot("muzzle", "arm", "tip");
    w.attachment("default", "muzzle", "tip", "\"type\": \"point\", \"x\": 5, \"y\": 1, \"rotation\": 30");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    const auto* point = static_cast<const spine::PointAttachment*>(skeleton.findSlot("muzzle")->attachment);
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->getType(), spine::AttachmentType::Point);
    // The arm points up from (110, 50), stretched 2 along its length: x 5
    // runs 10 up, y 1 runs 1 left; the direction 30 degrees off the bone,
    // stretched with it, is atan2(2 cos 30, -sin 30).
    const struct {
        float rootRotation;
        float x, y, rotation;
    } rows[] = {
        {0, 109, 60, 180.0f - 73.89788f},
        // The whole skeleton turned a quarter: up becomes left.
        {90, 90, 59, 180.0f + 16.10212f - 360.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rootRotation);
        skeleton.findBone("root")->rotation = row.rootRotation;
        skeleton.updateWorldTransform();
        float x = 0, y = 0;
        point->computeWorldPosition(skeleton.findSlot("muzzle")->bone, &x, &y);
        EXPECT_NEAR(x, row.x, 1e-3f);
        EXPECT_NEAR(y, row.y, 1e-3f);
        EXPECT_NEAR(point->computeWorldRotation(skeleton.findSlot("muzzle")->bone), row.rotation, 1e-3f);
    }
}

// Two overlapping boxes and one weighted between two bones; a touch picks
// the box drawn in front.
TEST_F(SkeletonHitTest, ATouchPicksTheBoxInFront)
{
    SkeletonJsonWriter w;
    w.bone("root").bone("left", "root", -20, 0).bone("right", "root", 20, 0);
    w.slot("back", "root", "body").slot("front", "left", "hand").slot("tail", "root", "tail");
    // back: a 40 x 40 square round the origin; front: 20 x 20 round the left
    // bone (-20, 0); tail: weighted, each vertex on one of the two bones.
    w.attachment("default", "back", "body",
                 "\"type\": \"boundingbox\", \"vertexCount\": 4, \"vertices\": [-20,-20, 20,-20, 20,20, -20,20]");
    w.attachment("default", "front", "hand",
                 "\"type\": \"boundingbox\", \"vertexCount\": 4, \"vertices\": [-10,-10, 10,-10, 10,10, -10,10]");
    w.attachment("default", "tail", "tail",
                 "\"type\": \"boundingbox\", \"vertexCount\": 3, \"vertices\": "
                 "[1, 1, 0,30, 1,  1, 2, 30,30, 1,  2, 1, 0,60, 0.5, 2, 0,60, 0.5]");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    skeleton.updateWorldTransform();
    spine::SkeletonBounds bounds;
    bounds.update(skeleton);
    ASSERT_EQ(bounds.getPolygons().size(), 3u);
    // The tail: (-20, 30), (50, 30), (0, 60).
    EXPECT_FLOAT_EQ(bounds.minX, -30.0f);
    EXPECT_FLOAT_EQ(bounds.maxX, 50.0f);
    EXPECT_FLOAT_EQ(bounds.minY, -20.0f);
    EXPECT_FLOAT_EQ(bounds.maxY, 60.0f);

    const struct {
        float x, y;
        const char* picked; // null: nothing
    } touches[] = {
        {-20, 0, "hand"}, {-12, 5, "hand"},  {-29, 0, "hand"},    {10, 0, "body"},  {0, 40, "tail"},
        {45, 31, "tail"}, {45, 40, nullptr}, {100, 100, nullptr}, {25, 0, nullptr},
    };
    for (const auto& touch : touches) {
        SCOPED_TRACE(std::to_string(touch.x) + ", " + std::to_string(touch.y));
        const spine::BoundingBoxAttachment* box = bounds.containsPoint(touch.x, touch.y);
        EXPECT_EQ(box ? box->getName() : "(none)", touch.picked ? touch.picked : "(none)");
    }

    // Moving a bone moves its boxes.
    skeleton.findBone("left")->x = 60;
    skeleton.updateWorldTransform();
    bounds.update(skeleton);
    ASSERT_NE(bounds.containsPoint(65, 0), nullptr);
    EXPECT_EQ(bounds.containsPoint(65, 0)->getName(), "hand");
    EXPECT_EQ(bounds.containsPoint(-15, 0)->getName(), "body");

    const struct {
        float x1, y1, x2, y2;
        const char* crossed;
    } segments[] = {
        {-100, 0, -15, 0, "body"},   // reaches into the body
        {40, -50, 80, -50, nullptr}, // passes below everything
        {60, -30, 60, 20, "hand"},   // through the moved hand
        {-5, -5, 5, 5, nullptr},     // wholly inside the body: crosses no edge
        {45, 50, 45, 100, "tail"},   // the tail moved with its left vertices
    };
    for (const auto& s : segments) {
        const spine::BoundingBoxAttachment* box = bounds.intersectsSegment(s.x1, s.y1, s.x2, s.y2);
        EXPECT_EQ(box ? box->getName() : "(none)", s.crossed ? s.crossed : "(none)") << s.x1 << "," << s.y1;
    }
}

TEST_F(SkeletonHitTest, BoxesWithoutWholeVerticesAreRefused)
{
    for (const char* members : {"\"type\": \"boundingbox\", \"vertexCount\": 2, \"vertices\": [0,0, 1,1]",
                                "\"type\": \"boundingbox\", \"vertexCount\": 3, \"vertices\": [0,0, 1,1]",
                                "\"type\": \"boundingbox\", \"vertexCount\": 3"}) {
        SCOPED_TRACE(members);
        SkeletonJsonWriter w;
        w.bone("root").slot("s", "root", "box");
        w.attachment("default", "s", "box", members);
        logCapture->clear();
        EXPECT_EQ(load(w.str()).data, nullptr);
        EXPECT_EQ(logCapture->size(), 1u);
    }
}

} // namespace
} // namespace e2d

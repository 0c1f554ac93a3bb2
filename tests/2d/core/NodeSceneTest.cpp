/*
 * Checks how a node finds the scene it belongs to and how a screen point is tested against a
 * rectangle lying in a node's plane. The hit tests pass a scene's default camera and a
 * world-to-node matrix to screenPointHitsRect, which intersects the ray through the screen point
 * with the plane z = 0 of node space. The point found comes back in node coordinates even when it
 * lies outside the rectangle, whereas a refused test leaves the output alone. Each hit test sets
 * the projection before it creates the scene, since the default camera is made along with the
 * scene.
 */
#include "2d/core/DirectorFixture.h"

#include "2d/core/Camera.h"
#include "2d/core/Node.h"
#include "2d/core/Scene.h"

#include <functional>
#include <string>

namespace e2d {
namespace {

using test::DirectorFixture;

// The window is 480 x 320 so that width and height cannot be mixed up.
class NodeSceneTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        // A failed assertion or a skip in the base SetUp only returns from that function, so it
        // has to be checked here before view and director are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        view->setDesignResolutionSize(480.0f, 320.0f, ResolutionPolicy::STRETCH);
        ASSERT_FLOAT_EQ(director->getWinSize().width, 480.0f);
        ASSERT_FLOAT_EQ(director->getWinSize().height, 320.0f);
    }
};

// Chains `depth` plain nodes under root and returns the deepest.
Node* chainUnder(Node* root, int depth)
{
    // A depth of 0 returns root itself. The parents own the chain, so the returned pointer stays
    // good as long as root keeps its children.
    Node* tip = root;
    for (int i = 0; i < depth; ++i) {
        Node* child = Node::create();
        tip->addChild(child);
        tip = child;
    }
    return tip;
}

TEST_F(NodeSceneTest, GetSceneIsTheRootWhenThatRootIsAScene)
{
    // Three separate trees: a scene on its own, a scene holding another scene, and a plain node
    // holding a scene. The last one shows that the nearest scene above a node does not count, only
    // the root of its tree.
    Scene* scene = Scene::create();
    Scene* outer = Scene::create();
    Scene* nested = Scene::create();
    outer->addChild(nested);
    Node* plainRoot = Node::create();
    Scene* underPlain = Scene::create();
    plainRoot->addChild(underPlain);

    struct Case {
        const char* label;
        Node* node;
        Scene* expected;
    };
    const Case cases[] = {
        {"a scene without a parent", scene, nullptr},
        {"a detached node", Node::create(), nullptr},
        {"the scene's default camera", scene->getDefaultCamera(), scene},
        {"depth 1", chainUnder(scene, 1), scene},
        {"depth 2", chainUnder(scene, 2), scene},
        {"depth 5", chainUnder(scene, 5), scene},
        {"under a tree whose root is a plain node", chainUnder(plainRoot, 3), nullptr},
        {"a scene under a plain root", underPlain, nullptr},
        {"under a scene under a plain root", chainUnder(underPlain, 2), nullptr},
        {"a scene inside a scene", nested, outer},
        {"under a scene inside a scene: the outermost", chainUnder(nested, 2), outer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.node->getScene(), c.expected) << c.label;

    // Detaching a subtree takes its nodes out of the scene.
    Node* middle = chainUnder(scene, 1);
    Node* leaf = chainUnder(middle, 1);
    ASSERT_EQ(leaf->getScene(), scene);
    // The extra reference keeps middle, and through it leaf, alive once the scene has dropped its
    // own; the release below balances it.
    middle->retain();
    middle->removeFromParent();
    EXPECT_EQ(leaf->getScene(), nullptr);
    EXPECT_EQ(middle->getScene(), nullptr);
    middle->release();
}

TEST_F(NodeSceneTest, ScreenPointsHitANodesRectangleUnderTheDefaultCamera)
{
    struct NodeSetup {
        const char* label;
        std::function<void(Node*)> apply;
    };
    // Every node has content 40 x 20.
    const NodeSetup plain{"plain at (100, 60)", [](Node* n) { n->setPosition(100, 60); }};
    // Centre (200, 150); rotated a quarter turn clockwise and doubled, the
    // rectangle covers x 180..220 and y 110..190 on screen, where the
    // unrotated node would cover x 160..240 and y 130..170.
    const NodeSetup turned{"rotated 90 and scaled 2 about its centre", [](Node* n) {
                               // The anchor puts the centre of the content, (20, 10), at the
                               // position, so the rotation and the scale leave that point in
                               // place.
                               n->setAnchorPoint(Vec2(0.5f, 0.5f));
                               n->setPosition(200, 150);
                               n->setRotation(90);
                               n->setScale(2);
                           }};

    struct Case {
        const NodeSetup* node;
        Vec2 screen;
        bool hits;
        Vec2 nodePoint; // where the ray meets the node's plane
    };
    // The last column is the screen point taken back into node space. For the turned node at (200,
    // 185) the offset from the centre is (0, 35); undoing the clockwise quarter turn gives (-35,
    // 0), halving it gives (-17.5, 0), and adding (20, 10) gives (2.5, 10). Rows that miss have a
    // node point as well, one that lies outside 0..40 by 0..20.
    const Case cases[] = {
        {&plain, Vec2(120, 70), true, Vec2(20, 10)},
        {&plain, Vec2(100.5f, 60.5f), true, Vec2(0.5f, 0.5f)},
        {&plain, Vec2(139.5f, 79.5f), true, Vec2(39.5f, 19.5f)},
        {&plain, Vec2(99.5f, 70), false, Vec2(-0.5f, 10)},
        {&plain, Vec2(120, 80.5f), false, Vec2(20, 20.5f)},
        {&plain, Vec2(10, 10), false, Vec2(-90, -50)},
        {&turned, Vec2(200, 150), true, Vec2(20, 10)},
        {&turned, Vec2(181, 189), true, Vec2(0.5f, 0.5f)},
        {&turned, Vec2(200, 185), true, Vec2(2.5f, 10)},
        {&turned, Vec2(230, 150), false, Vec2(20, 25)},
        {&turned, Vec2(219, 111), true, Vec2(39.5f, 19.5f)},
        {&turned, Vec2(200, 191), false, Vec2(-0.5f, 10)},
    };

    // Both projections must give the same answers, as every node here lies in the plane z = 0,
    // where design coordinates and world coordinates agree under the perspective camera too.
    const Director::Projection projections[] = {Director::Projection::THREE_D, Director::Projection::TWO_D};
    for (Director::Projection projection : projections) {
        director->setProjection(projection);
        Scene* scene = Scene::create();
        Camera* camera = scene->getDefaultCamera();
        for (const Case& c : cases) {
            std::string label = std::string(c.node->label) + " at (" + std::to_string(c.screen.x) + ", " +
                                std::to_string(c.screen.y) + ") " +
                                (projection == Director::Projection::TWO_D ? "2D" : "3D");
            Node* node = Node::create();
            node->setContentSize(Size(40, 20));
            c.node->apply(node);
            scene->addChild(node);
            // A start value far from each expected point, so a call that left the output unwritten
            // would fail the checks below, for misses as well as hits.
            Vec3 hit(-1000, -1000, -1000);
            EXPECT_EQ(screenPointHitsRect(c.screen, camera, node->getWorldToNodeTransform(), Rect(0, 0, 40, 20), &hit),
                      c.hits)
                << label;
            EXPECT_NEAR(hit.x, c.nodePoint.x, 2e-2) << label;
            EXPECT_NEAR(hit.y, c.nodePoint.y, 2e-2) << label;
            EXPECT_NEAR(hit.z, 0.0f, 2e-2) << label;
            // The output pointer is optional: with null the answer must still equal c.hits.
            EXPECT_FALSE(screenPointHitsRect(c.screen, camera, node->getWorldToNodeTransform(), Rect(0, 0, 40, 20),
                                             nullptr) != c.hits)
                << label << " without a hit point";
            node->removeFromParent();
        }
    }
}

TEST_F(NodeSceneTest, TheRectangleEdgesCountAsInside)
{
    // With a power-of-two window under the orthographic camera these screen
    // points unproject exactly, so the edge cases land on the edge itself.
    view->setDesignResolutionSize(512.0f, 256.0f, ResolutionPolicy::STRETCH);
    director->setProjection(Director::Projection::TWO_D);
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    // With the identity as world-to-node matrix, node space is world space, so the hit point must
    // equal the screen point itself.
    const Mat4 identity;
    const Rect rect(64, 32, 128, 64);
    struct Case {
        Vec2 screen;
        bool hits;
    };
    // The rectangle spans x 64..192 and y 32..96. The first two rows are its four corners and the
    // middles of its four sides, all inside; the last row steps one unit out across each side.
    const Case cases[] = {
        {Vec2(64, 32), true},  {Vec2(192, 96), true},  {Vec2(64, 96), true},   {Vec2(192, 32), true},
        {Vec2(128, 32), true}, {Vec2(128, 96), true},  {Vec2(64, 64), true},   {Vec2(192, 64), true},
        {Vec2(63, 64), false}, {Vec2(193, 64), false}, {Vec2(128, 31), false}, {Vec2(128, 97), false},
    };
    for (const Case& c : cases) {
        Vec3 hit;
        EXPECT_EQ(screenPointHitsRect(c.screen, camera, identity, rect, &hit), c.hits)
            << c.screen.x << ", " << c.screen.y;
        EXPECT_FLOAT_EQ(hit.x, c.screen.x);
        EXPECT_FLOAT_EQ(hit.y, c.screen.y);
    }
}

TEST_F(NodeSceneTest, ATiltedNodeIsHitWhereTheRayMeetsItsPlane)
{
    // Tilted 60 degrees about x, a 100 x 100 node at (100, 100) spans only
    // 50 units of screen height under the orthographic camera.
    director->setProjection(Director::Projection::TWO_D);
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setContentSize(Size(100, 100));
    node->setPosition(100, 100);
    node->setRotation3D(Vec3(60, 0, 0));
    scene->addChild(node);
    const Rect rect(0, 0, 100, 100);
    Vec3 hit;
    // The tilt shortens heights by cos 60 = 0.5, so a screen offset is doubled on the node. Screen
    // y 140 is 40 above the node's origin and meets the plane at 80, inside the 100 high
    // rectangle.
    EXPECT_TRUE(
        screenPointHitsRect(Vec2(150, 140), scene->getDefaultCamera(), node->getWorldToNodeTransform(), rect, &hit));
    EXPECT_NEAR(hit.x, 50.0f, 1e-3);
    EXPECT_NEAR(hit.y, 80.0f, 1e-3);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3);
    // Here 60 units of screen height become 120 on the node, past its top edge. The point is
    // reported all the same.
    EXPECT_FALSE(
        screenPointHitsRect(Vec2(150, 160), scene->getDefaultCamera(), node->getWorldToNodeTransform(), rect, &hit));
    EXPECT_NEAR(hit.y, 120.0f, 1e-3);
}

TEST_F(NodeSceneTest, RefusedHitTestsLeaveTheHitPointAlone)
{
    director->setProjection(Director::Projection::TWO_D);
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    // Node space whose y is world z: every screen ray runs along the node's
    // y axis, parallel to its rectangle's plane.
    Mat4 edgeOn;
    // Swaps the y and z axes: world (x, y, z) becomes node (x, z, y). The matrix is symmetric, so
    // it reads the same by rows and by columns.
    edgeOn.m[5] = 0.0f;
    edgeOn.m[6] = 1.0f;
    edgeOn.m[9] = 1.0f;
    edgeOn.m[10] = 0.0f;
    struct Case {
        const char* label;
        const Camera* camera;
        Mat4 worldToNode;
        Rect rect;
    };
    // Apart from the one fault its label names, each case would hit at (100, 100). The negative
    // width rectangle would cover x 0..480 if it were normalized first, so it shows that such a
    // size is refused and not repaired.
    const Case cases[] = {
        {"no camera", nullptr, Mat4(), Rect(0, 0, 480, 320)},
        {"zero width", camera, Mat4(), Rect(0, 0, 0, 320)},
        {"zero height", camera, Mat4(), Rect(0, 0, 480, 0)},
        {"negative width", camera, Mat4(), Rect(480, 0, -480, 320)},
        {"ray parallel to the plane", camera, edgeOn, Rect(0, 0, 480, 320)},
    };
    for (const Case& c : cases) {
        // Unlike a miss, which reports where the ray met the plane, a refusal must write nothing,
        // so these values have to survive the call.
        Vec3 hit(7, 8, 9);
        EXPECT_FALSE(screenPointHitsRect(Vec2(100, 100), c.camera, c.worldToNode, c.rect, &hit)) << c.label;
        EXPECT_EQ(hit, Vec3(7, 8, 9)) << c.label;
    }
}

} // namespace
} // namespace e2d

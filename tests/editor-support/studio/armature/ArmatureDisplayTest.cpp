/*
 * Checks what armatures show, where it lands on screen and which node owns it. The display tests
 * switch skins, nested armatures and particle systems through key frames or direct calls and read
 * back the bone's render node. The drawing tests put the overlapping squares of painter into a
 * running scene, run frames and compare single pixels, so the scene must be running before
 * runFrames is called. Collider outlines and content rectangles are compared as numbers, without
 * drawing.
 */
#include "editor-support/studio/armature/ArmatureRuntimeFixture.h"

#include "2d/core/Scene.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/BatchNode.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/TextureData.h"

#include <string>

namespace e2d::test {
namespace {

using ::studio::Armature;
using ::studio::Bone;
using ::studio::Skin;

class ArmatureDisplayTest : public ArmatureRuntimeFixture {
protected:
    // Gives an empty name both when the bone shows nothing and when it shows something other than
    // a skin, since the cast yields null in either case.
    static std::string shown(Bone* b)
    {
        auto* skin = dynamic_cast<Skin*>(b->getDisplayRenderNode());
        return skin ? skin->getDisplayName() : "";
    }

    // "painter": a red square under a green one (both 32 x 32), the green
    // half over the red; z orders 0 and 1.
    Armature* painter()
    {
        auto* data = armatureData("painter");
        // The helper returns the bone's data, so the z order can be set on it before the armature
        // is created.
        bone(data, "under", "", {"red.png"})->zOrder = 0;
        bone(data, "over", "", {"green.png"})->zOrder = 1;
        // The tests never play "show". Its key frame still counts, because a new armature takes
        // its first pose from there: the scale of 4 turns an 8 pixel image into 32.
        auto* show = movement(animationData("painter"), "show", 1, 0, true);
        track(show, "under", {{0, 0, 0, 0, 0, 4, 4}});
        track(show, "over", {{0, 16, 0, 0, 0, 4, 4}});
        return Armature::create("painter");
    }

    Scene* runScene()
    {
        Scene* scene = Scene::create();
        // Opaque black, so a pixel that no bone covers reads as 0x000000FF in the probes.
        director->setClearColor(Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        return scene;
    }

    // The pixel at a point of the design space (y up).
    std::uint32_t at(int x, int y) { return pixel(x, GLTestContext::kHeight - y); }
};

TEST_F(ArmatureDisplayTest, KeyFramesAndCallsSwitchTheShownSkin)
{
    auto* data = armatureData("flagger");
    bone(data, "flag", "", {"red.png", "green.png", "blue.jpg"});
    track(movement(animationData("flagger"), "flap", 11, 10, false), "flag",
          {{0, 0, 0, 0, 0, 1, 1, 0}, {5, 0, 0, 0, 0, 1, 1, 1}, {10, 0, 0, 0, 0, 1, 1, 2}});
    Armature* armature = Armature::create("flagger");
    ASSERT_NE(armature, nullptr);
    Bone* flag = armature->getBone("flag");
    armature->getAnimation()->play("flap", 0, 0);
    // A display named with another extension shows the frame of its base
    // name with ".png".
    const struct {
        // Frames to advance from the row before, so the rows stand for frames 0, 4, 5 and 10. The
        // skin changes on the key frame itself and is not blended in before it.
        int frames;
        const char* skin;
    } table[] = {{0, "red.png"}, {4, "red.png"}, {1, "green.png"}, {5, "blue.png"}};
    for (const auto& row : table) {
        step(armature, row.frames);
        EXPECT_EQ(shown(flag), row.skin);
    }
    EXPECT_EQ(flag->getDisplayManager()->getCurrentDisplayIndex(), 2);

    flag->changeDisplayWithName("red.png", true);
    EXPECT_EQ(shown(flag), "red.png");
    // Replaying passes key frame 5, which would bring up the green skin if the display were not
    // forced.
    armature->getAnimation()->play("flap", 0, 0);
    step(armature, 6);
    EXPECT_EQ(shown(flag), "red.png") << "a forced display ignores key frames";

    // Index -1 hides the bone: there is no render node, and the type reads as CS_DISPLAY_MAX.
    flag->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(flag->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(flag->getDisplayRenderNodeType(), ::studio::CS_DISPLAY_MAX);
}

TEST_F(ArmatureDisplayTest, NestedArmatureDisplaysLinkToTheirBone)
{
    bone(armatureData("inner"), "dot", "", {"red.png"});
    auto* outerData = armatureData("outer");
    auto* holder = bone(outerData, "holder");
    // Display 0 of the holder is another armature and display 1 a sprite, so the test can switch
    // between the two kinds.
    auto* nested = ::studio::ArmatureDisplayData::create();
    nested->displayName = "inner";
    holder->addDisplayData(nested);
    auto* sprite = ::studio::SpriteDisplayData::create();
    sprite->displayName = "green.png";
    holder->addDisplayData(sprite);
    track(movement(animationData("outer"), "idle", 1, 0, true), "holder", {{0}});

    Armature* outer = Armature::create("outer");
    ASSERT_NE(outer, nullptr);
    Bone* b = outer->getBone("holder");
    Armature* inner = b->getChildArmature();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getName(), "inner");
    // The inner armature points back at the bone that shows it. The link from the bone must go
    // when the sprite takes over, as checked below.
    EXPECT_EQ(inner->getParentBone(), b);
    b->changeDisplayWithIndex(1, false);
    EXPECT_EQ(b->getChildArmature(), nullptr);
    EXPECT_EQ(shown(b), "green.png");

    // An armature that shows itself is cut off, not followed forever.
    auto* selfData = armatureData("mirror");
    auto* self = ::studio::ArmatureDisplayData::create();
    self->displayName = "mirror";
    bone(selfData, "glass")->addDisplayData(self);
    // Creation must still succeed: the nesting ends at the depth limit with a log line, and the
    // outer armatures stay usable.
    EXPECT_NE(Armature::create("mirror"), nullptr);
    EXPECT_TRUE(loggedLine("'mirror' nested more than 16 deep"));
}

TEST_F(ArmatureDisplayTest, ParticleDisplayFollowsPositionAndScaleNotRotation)
{
    bone(armatureData("torch"), "flame");
    track(movement(animationData("torch"), "burn", 1, 0, true), "flame",
          {{0, 30, 40, -kQuarterTurn, kQuarterTurn, 2, 2}});
    Armature* armature = Armature::create("torch");
    ASSERT_NE(armature, nullptr);
    Bone* flame = armature->getBone("flame");
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(5);
    ASSERT_NE(system, nullptr);
    // The bone data has no display, so this one is added at run time. The change to index 0 is
    // what makes it the shown node.
    flame->addDisplay(system, 0);
    flame->changeDisplayWithIndex(0, true);
    EXPECT_EQ(system->getParent(), armature) << "drawn in the armature's space, not its child";
    // The armature is set as parent but does not list the system among its children, so code that
    // walks the children will not find it.
    EXPECT_FALSE(armature->getChildren().contains(system));
    armature->getAnimation()->play("burn");
    EXPECT_NEAR(system->getPositionX(), 30.0f, 1e-3f);
    EXPECT_NEAR(system->getPositionY(), 40.0f, 1e-3f);
    EXPECT_NEAR(system->getScaleX(), 2.0f, 1e-4f);
    EXPECT_NEAR(system->getScaleY(), 2.0f, 1e-4f);
    // The key frame turns the bone by a quarter, but the system must stay upright.
    EXPECT_EQ(system->getRotation(), 0.0f);
}

TEST_F(ArmatureDisplayTest, ColliderBodiesFollowTheirBone)
{
    // Registered under "red", the display name without its extension, which is how the skin
    // "red.png" finds its outline.
    auto* texture = ::studio::TextureData::create();
    texture->name = "red";
    // With the pivot in the corner, the outline's points count from the bone's origin: (8, 8)
    // lands at (18, 28) when the armature stands at (10, 20).
    texture->pivotX = texture->pivotY = 0.0f;
    auto* contour = ::studio::ContourData::create();
    for (Vec2 v : {Vec2(0, 0), Vec2(8, 0), Vec2(8, 8)})
        contour->addVertex(v);
    texture->addContourData(contour);
    ::studio::ArmatureDataManager::getInstance()->addTextureData("red", texture);
    bone(armatureData("slider"), "body", "", {"red.png", "green.png"});
    track(movement(animationData("slider"), "slide", 11, 10, false), "body", {{0, 0, 0}, {10, 100, 0}});

    Armature* armature = Armature::create("slider");
    ASSERT_NE(armature, nullptr);
    Bone* body = armature->getBone("body");
    ::studio::ColliderDetector* detector = body->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    ASSERT_EQ(detector->getBodies().size(), 1u);
    armature->setPosition(10, 20);
    armature->getAnimation()->play("slide", 0, 0);
    // Held by reference on purpose: updates rewrite this list, so the checks further down see the
    // new positions without asking for it again.
    const auto& placed = detector->getBodies().at(0)->getTransformedVertices();
    // The frames are steps from the row before. At frame 5 the bone is at x 50, so the first point
    // lies at 10 + 50 = 60.
    const struct {
        int frames;
        float x0, y0, x2, y2;
    } table[] = {{0, 10, 20, 18, 28}, {5, 60, 20, 68, 28}, {5, 110, 20, 118, 28}};
    for (const auto& row : table) {
        step(armature, row.frames);
        ASSERT_EQ(placed.size(), 3u);
        EXPECT_NEAR(placed[0].x, row.x0, 1e-3f);
        EXPECT_NEAR(placed[0].y, row.y0, 1e-3f);
        EXPECT_NEAR(placed[2].x, row.x2, 1e-3f);
        EXPECT_NEAR(placed[2].y, row.y2, 1e-3f);
    }
    // Moving the armature moves the bodies at the next update.
    armature->setPosition(0, 0);
    // An update of zero seconds advances nothing but still places the bodies: the bone's x of 100
    // plus the armature's 0.
    armature->update(0);
    EXPECT_NEAR(placed[0].x, 100.0f, 1e-3f);

    // Another display deactivates the detector, which keeps its vertices.
    body->changeDisplayWithIndex(1, true);
    // The bone no longer offers the detector once the green display, which has no outline, is
    // shown. An active body would have moved to x 150 after the next update.
    EXPECT_EQ(body->getColliderDetector(), nullptr);
    armature->setPosition(50, 50);
    armature->update(0);
    EXPECT_NEAR(placed[0].x, 100.0f, 1e-3f);
}

TEST_F(ArmatureDisplayTest, ArmatureDrawsItsBonesInZOrder)
{
    Scene* scene = runScene();
    Armature* armature = painter();
    ASSERT_NE(armature, nullptr);
    armature->setPosition(128, 128);
    scene->addChild(armature);
    runFrames(2);
    // Red spans x 112..144, green 128..160, green on top.
    const struct {
        int x, y;
        std::uint32_t colour;
    } probes[] = {{118, 128, 0xFF0000FFu},
                  {136, 128, 0x00FF00FFu},
                  {154, 128, 0x00FF00FFu},
                  {100, 128, 0x000000FFu},
                  {128, 150, 0x000000FFu}};
    for (const auto& p : probes) {
        const std::uint32_t got = at(p.x, p.y);
        EXPECT_TRUE(GLTestContext::near(got, p.colour)) << std::hex << got << " at " << std::dec << p.x;
    }
    // The hit test follows the drawing order, so the overlap belongs to the upper bone. A point
    // outside every display gives null.
    EXPECT_EQ(armature->getBoneAtPoint(136, 128), armature->getBone("over"));
    EXPECT_EQ(armature->getBoneAtPoint(118, 128), armature->getBone("under"));
    EXPECT_EQ(armature->getBoneAtPoint(100, 128), nullptr);

    // A bone's own blending wins over the armature's.
    Bone* over = armature->getBone("over");
    over->setBlendFunc(BlendFunc::ADDITIVE);
    armature->setBlendFunc(BlendFunc::DISABLE);
    // The blend functions are read back from the skins after a frame has been drawn with them.
    runFrames(1);
    EXPECT_EQ(static_cast<Skin*>(over->getDisplayRenderNode())->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(static_cast<Skin*>(armature->getBone("under")->getDisplayRenderNode())->getBlendFunc(),
              BlendFunc::DISABLE);
}

TEST_F(ArmatureDisplayTest, ContentRectangleCoversTheDisplays)
{
    bone(armatureData("wide"), "big", "", {"white.png"});
    // 8 x 8 scaled 12.5 around (10, 40): (-40, -10) to (60, 90).
    track(movement(animationData("wide"), "still", 1, 0, true), "big", {{0, 10, 40, 0, 0, 12.5f, 12.5f}});
    Armature* armature = Armature::create("wide");
    ASSERT_NE(armature, nullptr);
    // The size is right without a call to play, so the rectangle is already measured when the
    // armature is created.
    EXPECT_NEAR(armature->getContentSize().width, 100.0f, 1e-3f);
    EXPECT_NEAR(armature->getContentSize().height, 100.0f, 1e-3f);
    EXPECT_NEAR(armature->getOffsetPoints().x, 40.0f, 1e-3f);
    EXPECT_NEAR(armature->getOffsetPoints().y, 10.0f, 1e-3f);
    // The anchor is the origin's place inside the rectangle: 40 / 100 and 10 / 100.
    EXPECT_NEAR(armature->getAnchorPoint().x, 0.4f, 1e-5f);
    EXPECT_NEAR(armature->getAnchorPoint().y, 0.1f, 1e-5f);
    EXPECT_NEAR(armature->getAnchorPointInPoints().x, 40.0f, 1e-3f);
    // Element 12 is the x translation. It must stay 0, since shifting by the anchor would move the
    // bones away from the armature's position.
    EXPECT_EQ(armature->getNodeToParentTransform().m[12], 0.0f) << "the position stays the origin";
}

TEST_F(ArmatureDisplayTest, BatchNodeGroupsRunsOfArmatures)
{
    Scene* scene = runScene();
    ::studio::BatchNode* batch = ::studio::BatchNode::create();
    ASSERT_NE(batch, nullptr);
    Armature* first = painter();
    ASSERT_NE(first, nullptr);
    first->setPosition(64, 64);
    batch->addChild(first);
    // The sprite splits the armatures into two runs, one before it and two after it. Only
    // neighbouring armatures share a group, hence the count of 2.
    batch->addChild(Sprite::create());
    for (int i = 0; i < 2; ++i)
        batch->addChild(Armature::create("painter"));
    EXPECT_EQ(first->getBatchNode(), batch);
    scene->addChild(batch);
    runFrames(2);
    EXPECT_EQ(batch->getGroupCount(), 2u);
    // The red square around x 64 starts at 48 and the green one at 64, so x 54 shows red alone.
    // The other two armatures stay at the origin and do not reach this point.
    EXPECT_TRUE(GLTestContext::near(at(54, 64), 0xFF0000FFu)) << std::hex << at(54, 64);

    // Keeps the armature alive past its removal, so that its batch link can still be read
    // afterwards.
    first->retain();
    batch->removeChild(first, true);
    EXPECT_EQ(first->getBatchNode(), nullptr);
    first->release();
}

} // namespace
} // namespace e2d::test

// Scene files in both forms read into node trees with their components;
// lookups by tag; the load callback; files that are refused.
#include "editor-support/studio/SceneTestSupport.h"

#include "2d/core/Node.h"
#include "2d/core/Scene.h"
#include "2d/sprites/Sprite.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/scene/ComAttribute.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "editor-support/studio/scene/ComRender.h"
#include "fixtures/OlderUiFixtures.h"
#include "fixtures/SceneTriggerFixtures.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace e2d {
namespace {

using ::studio::SceneReader;
using test::studio::SceneComponent;
using test::studio::SceneObject;

// Scene descriptions are built in memory, written to the test tree as JSON and as .csb documents,
// read back through the shared SceneReader, and the resulting nodes are checked. The helpers here
// make the descriptions and the fixture writes the common files before a test starts. The reader
// keeps the scene it read last, and lookups by tag search that scene, so a lookup has to follow
// the read it is meant for. The fixture's tear-down destroys the reader, so neither a kept scene
// nor a target passes from one test to the next.
SceneComponent component(const std::string& className, const std::string& path, const std::string& name = "")
{
    SceneComponent c;
    c.className = className;
    c.name = name;
    c.path = path;
    return c;
}

// A root with an attribute and a sprite, a hero (sprite, sound, tag 7) with
// a child (tag 9), and a second branch holding tag 9 again.
SceneObject sampleScene()
{
    SceneObject root;
    root.name = "world";
    root.tag = 1;
    root.components = {component("CCComAttribute", "attr.json"), component("CCSprite", "atlas.png")};
    root.canvasSize = std::make_pair(960, 640);
    SceneObject hero;
    hero.name = "hero";
    // 12.5, -4 and the scale 0.5 have exact binary forms, so neither form of the file rounds them
    // and the tests can compare the position for equality.
    hero.x = 12.5f;
    hero.y = -4;
    hero.tag = 7;
    hero.zOrder = 2;
    hero.scaleX = 2;
    hero.scaleY = 0.5f;
    hero.rotation = 30;
    // The sprite entry has a name and is later found as "look"; the sound has none and is found by
    // its class name instead.
    hero.components = {component("CCSprite", "atlas.png", "look"), component("CCComAudio", "fx.wav")};
    SceneObject child;
    child.name = "sword";
    child.tag = 9;
    child.visible = false;
    // Objects are copied into the list, so a child must be complete before it goes into its
    // parent; a later change to the local would not reach the tree.
    hero.children = {child};
    SceneObject other;
    other.name = "other";
    other.tag = 9;
    root.children = {hero, other};
    return root;
}

// Writes the files several tests share: the two resources that the sample's components name, and
// the sample scene in both forms. The reader is fetched anew at every use because a test may
// destroy the instance midway.
class SceneReaderTest : public test::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so without
        // this check the writes below would go on with a half-prepared fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        tree.write("attr.json", R"({"hp":10})");
        tree.write("fx.wav", wav());
        tree.write("scene.json", test::studio::buildSceneJson(sampleScene()));
        tree.write("scene.csb", test::studio::buildSceneDocument(sampleScene(), true));
    }
    SceneReader* reader() { return SceneReader::getInstance(); }
};

// One description goes through both encodings, and the same expectations apply to both except for
// the root's content size.
TEST_F(SceneReaderTest, BothFormsBuildTheTreeWithItsComponents)
{
    for (const char* file : {"scene.json", "scene.csb"}) {
        SCOPED_TRACE(file);
        const bool json = std::string(file) == "scene.json";
        Node* root = reader()->createNodeWithSceneFile(file);
        // The fatal form of the check leaves the test here, so the lines below never dereference a
        // null root. The same holds for the later pointer checks.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getName(), "world");
        EXPECT_EQ(root->getTag(), 1);
        // The root's own render content is dropped; its attribute is kept.
        auto* attribute = dynamic_cast<::studio::ComAttribute*>(root->getComponent("CCComAttribute"));
        ASSERT_NE(attribute, nullptr);
        // The value 10 comes from attr.json, so this proves that the file was read and not merely
        // that a component was created.
        EXPECT_EQ(attribute->getInt("hp"), 10);
        EXPECT_EQ(root->getComponent("CCSprite"), nullptr);
        // The canvas size becomes the root's content size in the JSON form; a root from the .csb
        // form keeps 0 x 0.
        EXPECT_EQ(root->getContentSize(), json ? Size(960, 640) : Size(0, 0));
        ASSERT_EQ(root->getChildrenCount(), 2u);

        Node* hero = root->getChildByName("hero");
        ASSERT_NE(hero, nullptr);
        // The exact type is compared because a Sprite would also pass a cast to Node. By default
        // the object stays a plain node and its sprite is held by a render component.
        EXPECT_EQ(typeid(*hero), typeid(Node));
        EXPECT_EQ(hero->getPosition(), Vec2(12.5f, -4));
        EXPECT_EQ(hero->getTag(), 7);
        EXPECT_EQ(hero->getLocalZOrder(), 2);
        EXPECT_FLOAT_EQ(hero->getScaleX(), 2);
        EXPECT_FLOAT_EQ(hero->getScaleY(), 0.5f);
        EXPECT_FLOAT_EQ(hero->getRotation(), 30);
        auto* look = dynamic_cast<::studio::ComRender*>(hero->getComponent("look"));
        ASSERT_NE(look, nullptr);
        ASSERT_NE(dynamic_cast<Sprite*>(look->getNode()), nullptr);
        // The sprite is also a child of the hero, which is how the hero's position, scale and
        // rotation apply to it.
        EXPECT_EQ(look->getNode()->getParent(), hero);
        auto* sound = dynamic_cast<::studio::ComAudio*>(hero->getComponent("CCComAudio"));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getFile(), tree.path("fx.wav"));
        Node* sword = hero->getChildByName("sword");
        ASSERT_NE(sword, nullptr);
        EXPECT_FALSE(sword->isVisible());

        // Depth first: the sword under the hero comes before the later branch.
        EXPECT_EQ(reader()->getNodeByTag(9), sword);
        // The search includes the root itself, and a tag that no node carries gives null.
        EXPECT_EQ(reader()->getNodeByTag(1), root);
        EXPECT_EQ(reader()->getNodeByTag(42), nullptr);
    }
}

// With this mode the sprite itself stands in the tree as the hero: it takes the object's name,
// position and tag, and no render component is made. The sound is still attached as a component.
TEST_F(SceneReaderTest, RenderContentCanBeTheObjectsNode)
{
    for (const char* file : {"scene.json", "scene.csb"}) {
        SCOPED_TRACE(file);
        Node* root = reader()->createNodeWithSceneFile(file, SceneReader::ATTACH_RENDER_NODE);
        ASSERT_NE(root, nullptr);
        auto* hero = dynamic_cast<Sprite*>(root->getChildByName("hero"));
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->getPosition(), Vec2(12.5f, -4));
        EXPECT_EQ(hero->getTag(), 7);
        EXPECT_EQ(hero->getComponent("look"), nullptr);
        EXPECT_NE(hero->getComponent("CCComAudio"), nullptr);
        // The mode holds for the one read it was passed to; afterwards the reader is back at the
        // default.
        EXPECT_EQ(reader()->getAttachComponentType(), SceneReader::ATTACH_EMPTY_NODE);
    }
}

TEST_F(SceneReaderTest, TheSceneShowsItsSprites)
{
    SceneObject root;
    SceneObject hero;
    hero.x = 40;
    hero.y = 30;
    hero.scaleX = hero.scaleY = 2;
    hero.components = {component("CCSprite", "atlas.png")};
    root.children = {hero};
    tree.write("shown.csb", test::studio::buildSceneDocument(root));
    Node* node = reader()->createNodeWithSceneFile("shown.csb");
    ASSERT_NE(node, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(node);
    director->runWithScene(scene);
    runFrames(2);
    // The 16 x 16 atlas scaled twice around (40, 30): red top left, blue
    // bottom left, white bottom right (y up from the bottom).
    const int h = test::GLTestContext::kHeight;
    // The sprite covers x 24 to 56 and y 14 to 46, so its quarters are 16 pixels wide and their
    // centres lie at x 32 or 48 and y 22 or 38. Sampling the centres keeps clear of edges. The
    // subtraction turns a height above the bottom into a row counted from the top.
    EXPECT_EQ(pixel(32, h - 1 - 38), 0xFF0000FFu);
    EXPECT_EQ(pixel(32, h - 1 - 22), 0x0000FFFFu);
    EXPECT_EQ(pixel(48, h - 1 - 22), 0xFFFFFFFFu);
}

TEST_F(SceneReaderTest, TheTargetSeesEveryEntry)
{
    SceneObject root;
    SceneObject object;
    // The list mixes a working sound, two class names that give no component, a second sound of
    // the same name and an attribute whose file does not exist.
    object.components = {component("CCComAudio", "fx.wav"), component("CCScene", "x"), component("Unknown", "x"),
                         component("CCComAudio", "fx.wav"), component("CCComAttribute", "missing.json")};
    root.children = {object};
    tree.write("entries.json", test::studio::buildSceneJson(root));
    tree.write("entries.csb", test::studio::buildSceneDocument(root));
    for (const char* file : {"entries.json", "entries.csb"}) {
        SCOPED_TRACE(file);
        const bool json = std::string(file) == "entries.json";
        std::vector<std::string> seen;
        int sources = 0;
        // The lambda refers to locals of this pass, so every pass has to set its own target before
        // it reads.
        reader()->setTarget([&](Ref* component, void* source) {
            // A cast of a null pointer gives null, so an entry without a component is recorded as
            // "-" and still counts in the order.
            auto* c = dynamic_cast<Component*>(component);
            seen.push_back(c ? c->getName() : "-");
            sources += source ? 1 : 0;
        });
        Node* root = reader()->createNodeWithSceneFile(file);
        ASSERT_NE(root, nullptr);
        // The failed attribute still reaches the target in the JSON form.
        const std::vector<std::string> expected = {"CCComAudio", "-", "-", "CCComAudio", json ? "CCComAttribute" : "-"};
        EXPECT_EQ(seen, expected);
        // The .csb form hands over a source with all five entries, the JSON form with none.
        EXPECT_EQ(sources, json ? 0 : 5);
        // Two unnamed effects share a name: only the first is attached.
        Node* object = root->getChildren().at(0);
        EXPECT_NE(object->getComponent("CCComAudio"), nullptr);
        // Reaching the target does not mean being attached: the attribute with the missing file
        // was reported in the JSON form, yet the object does not hold it.
        EXPECT_EQ(object->getComponent("CCComAttribute"), nullptr);
    }
    EXPECT_TRUE(loggedLine("no component for"));
}

TEST_F(SceneReaderTest, TriggersAndControllersReachTheirManagers)
{
    const std::vector<test::studio::TriggerSpec> triggers = {{1, {}, {}, {4}}, {2, {}, {}, {5}}};
    rapidjson::StringBuffer documentShape;
    rapidjson::Writer<rapidjson::StringBuffer> writer(documentShape);
    // The two forms expect differently shaped trigger lists, so the document's list is written
    // once here and the JSON one is made in the loop.
    test::studio::detail::writeTriggers(writer, triggers, true);
    for (bool document : {false, true}) {
        SCOPED_TRACE(document ? "document" : "json");
        SceneObject root;
        root.triggers = document ? documentShape.GetString() : test::studio::triggerListJson(triggers);
        SceneObject guard;
        guard.tag = 5;
        SceneComponent controller;
        controller.className = "CCComController";
        // A controller has no resource, so its entry is written without file data and must still
        // yield a component.
        controller.withFileData = false;
        guard.components = {controller};
        root.children = {guard};
        const std::string file = document ? "triggers.csb" : "triggers.json";
        tree.write(file, document ? test::studio::buildSceneDocument(root) : test::studio::buildSceneJson(root));
        // The returned root is not kept; the lookup by tag below finds the guard in the scene that
        // the reader holds.
        ASSERT_NE(reader()->createNodeWithSceneFile(file), nullptr);
        EXPECT_EQ(::studio::TriggerMng::getInstance()->getTriggerCount(), 2u);
        Node* node = reader()->getNodeByTag(5);
        ASSERT_NE(node, nullptr);
        EXPECT_NE(dynamic_cast<::studio::ComController*>(node->getComponent("CCComController")), nullptr);
        // Dropping the reader drops the triggers with it.
        SceneReader::destroyInstance();
        // peekInstance can answer null, which shows that the manager itself is gone and was not
        // just emptied. The next pass therefore starts without the triggers of this one.
        EXPECT_EQ(::studio::TriggerMng::peekInstance(), nullptr);
    }
}

TEST_F(SceneReaderTest, BadFilesAreRefusedWithALogLine)
{
    SceneObject notNode;
    notNode.className = "CCLayer";
    SceneObject withBadChild;
    SceneObject badChild;
    badChild.className = "CCLayer";
    badChild.children = {SceneObject()};
    // The refused child has a child of its own, which shows whether a subtree goes with its parent
    // or moves up to the root.
    withBadChild.children = {badChild, SceneObject()};
    tree.write("SHOUT.JSON", test::studio::buildSceneJson(withBadChild));
    tree.write("broken.json", "{\"classname\":\"CCNode\",");
    tree.write("array.json", "[1,2,3]");
    tree.write("layer.json", test::studio::buildSceneJson(notNode));
    tree.write("cut.csb", test::studio::buildSceneDocument(sampleScene()).substr(0, 120));
    tree.write("empty.csb", "");
    // The document itself is well formed, but its content is a list, so the refusal has to come
    // from the check on the root value.
    tree.write("list.csb", test::studio::buildUiDocument("[1,2]", false));
    tree.write("scene.xml", "<scene/>");
    // Eight levels of one object and five copies: 2,000,000 game objects
    // from a few hundred records.
    SceneObject chain;
    chain.components = {component("CCComAttribute", "attr.json")};
    // Every pass puts a copy of the chain under a new parent, so the result is nine nested
    // objects. The builder then repeats the child lists, and the copies multiply from level to
    // level while the file stays small, so file size alone cannot reveal the size of the tree.
    for (int i = 0; i < 8; ++i) {
        SceneObject parent;
        parent.components = chain.components;
        parent.children = {chain};
        chain = parent;
    }
    tree.write("shared.csb", test::studio::buildSharedSceneDocument(chain, 5));

    // An upper-case extension reads as JSON; the layer and its subtree are left out.
    Node* shout = reader()->createNodeWithSceneFile("SHOUT.JSON");
    ASSERT_NE(shout, nullptr);
    // Of the two children the plain one remains. A count of 2 would mean that the layer, or its
    // child in its place, had been kept.
    EXPECT_EQ(shout->getChildrenCount(), 1u);
    EXPECT_TRUE(loggedLine("class 'CCLayer' is skipped"));

    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"broken.json", "not JSON; refused"},
        {"array.json", "not a JSON object"},
        {"layer.json", "class 'CCLayer' is skipped"},
        {"missing.json", "cannot be found"},
        {"cut.csb", ""},
        {"empty.csb", "empty or unreadable"},
        {"list.csb", "not an object with members"},
        {"shared.csb", "shared child lists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A good scene is read first so that tag 7 exists. The null lookup at the end of the pass
        // then shows that a refused file also drops the scene kept before it.
        ASSERT_NE(reader()->createNodeWithSceneFile("scene.json"), nullptr);
        // Cleared after the good read, so that the line found below must come from the refused
        // file.
        logCapture->clear();
        EXPECT_EQ(reader()->createNodeWithSceneFile(c.file), nullptr);
        EXPECT_FALSE(logCapture->empty());
        EXPECT_TRUE(loggedLine(c.line));
        EXPECT_EQ(reader()->getNodeByTag(7), nullptr);
    }

    // Another extension keeps the scene read before.
    Node* kept = reader()->createNodeWithSceneFile("scene.json");
    // The extension is turned down before the stored scene is touched, unlike the refusals above,
    // so tag 1 still leads to the earlier root.
    EXPECT_EQ(reader()->createNodeWithSceneFile("scene.xml"), nullptr);
    EXPECT_TRUE(loggedLine("read file [scene.xml] error!"));
    EXPECT_EQ(reader()->getNodeByTag(1), kept);
}

TEST_F(SceneReaderTest, TheLastSceneStaysValidForLookupsAfterTheCallerLetsGo)
{
    Node* root = reader()->createNodeWithSceneFile("scene.json");
    ASSERT_NE(root, nullptr);
    // Draining the pool gives up the reference that creation left there. The scene survives
    // because the reader holds its own, and without that the lookup would reach freed nodes.
    PoolManager::getInstance()->getCurrentPool()->clear();
    Node* hero = reader()->getNodeByTag(7);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getName(), "hero");
    EXPECT_STREQ(SceneReader::sceneReaderVersion(), "1.0.0.0");
}

} // namespace
} // namespace e2d

// .csb layouts written by the fixture builder load into node trees: common
// node properties, sprites, nested layouts with their timelines, unknown
// classes left out, and broken buffers refused without a crash.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "2d/sprites/Sprite.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "ui/layout/LayoutComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d {
namespace {

using test::studio::LayoutSpec;
using test::studio::NodeSpec;

// Checks CSLoader against layouts that the tests write themselves. A test fills in NodeSpec and
// LayoutSpec values, buildCsb turns them into the bytes of a .csb, and the loader gets those bytes
// either as a file in the fixture's tree or directly as a Data. The node tree that comes back is
// then compared with the values put in, or a null result is matched with the captured log.
// Timelines inside a buffer are read through a separate createTimeline call, so the refusal tests
// try both entries.
class CsbLoaderTest : public test::StudioFixture {
protected:
    // Goes through a real file, so the name's suffix is checked as well as the bytes. Calls that
    // use the default name replace the same file, so a test that needs two layouts at once must
    // name them. Null comes back when the loader refuses; callers assert on it.
    Node* load(const LayoutSpec& layout, const std::string& name = "layout.csb")
    {
        tree.write(name, test::studio::buildCsb(layout));
        return CSLoader::createNode(name);
    }
};

// Returns -1 when the component is absent, which keeps that case apart from a component holding
// the tag 0. The cast also yields null for a null component, so no separate check is needed.
int actionTagOf(Node* node)
{
    auto* data = dynamic_cast<::studio::ComExtensionData*>(node->getComponent("ComExtensionData"));
    return data ? data->getActionTag() : -1;
}

TEST_F(CsbLoaderTest, CommonPropertiesReachTheNode)
{
    struct Case {
        const char* what;
        NodeSpec spec;
        // A plain function pointer, so the checks cannot capture and see only the node. They
        // return void because ASSERT_* leaves its function by a bare return; a failed one ends
        // that check, not the whole test.
        void (*check)(Node*);
    };
    std::vector<Case> cases;
    {
        NodeSpec n;
        n.name = "hero";
        n.tag = 12;
        n.actionTag = 345;
        // The pairs below hold two different values each, so fields swapped between x and y would
        // show up.
        n.x = 10;
        n.y = 20;
        n.scaleX = 2;
        n.scaleY = 1;
        n.rotationSkewX = 30;
        n.rotationSkewY = 40;
        n.anchorX = 0.25f;
        n.anchorY = 0.75f;
        n.zOrder = 4;
        n.width = 64;
        n.height = 32;
        n.alpha = 128;
        // Alpha comes first, then red, green and blue. The 10 differs from the alpha field's 128,
        // so the opacity check shows which of the two was used.
        n.color = {10, 20, 30, 40};
        n.customProperty = "loot=3";
        cases.push_back({"every field", n, [](Node* node) {
                             EXPECT_EQ(node->getName(), "hero");
                             EXPECT_EQ(node->getTag(), 12);
                             EXPECT_EQ(actionTagOf(node), 345);
                             EXPECT_EQ(node->getPosition(), Vec2(10, 20));
                             EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
                             EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30.0f);
                             EXPECT_FLOAT_EQ(node->getRotationSkewY(), 40.0f);
                             EXPECT_EQ(node->getAnchorPoint(), Vec2(0.25f, 0.75f));
                             EXPECT_EQ(node->getLocalZOrder(), 4);
                             EXPECT_EQ(node->getContentSize(), Size(64, 32));
                             EXPECT_EQ(node->getOpacity(), 128);
                             // The colour's alpha byte is not applied.
                             EXPECT_EQ(node->getColor(), Color3B(20, 30, 40));
                             EXPECT_TRUE(node->isVisible());
                             EXPECT_TRUE(node->isCascadeColorEnabled());
                             auto* data =
                                 dynamic_cast<::studio::ComExtensionData*>(node->getComponent("ComExtensionData"));
                             ASSERT_NE(data, nullptr);
                             EXPECT_EQ(data->getCustomProperty(), "loot=3");
                         }});
    }
    {
        NodeSpec n;
        n.visible = false;
        // Exactly (0.5, 0.5) is not applied to a plain node, unlike (0.25, 0.75) in the case
        // above, so the anchor stays at (0, 0).
        n.anchorX = 0.5f;
        n.anchorY = 0.5f;
        cases.push_back({"hidden, anchor at the centre left alone", n, [](Node* node) {
                             EXPECT_FALSE(node->isVisible());
                             EXPECT_EQ(node->getAnchorPoint(), Vec2(0, 0)) << "a plain node keeps its own anchor";
                             EXPECT_EQ(node->getOpacity(), 255);
                         }});
    }
    {
        NodeSpec n;
        // The two strings are the horizontal and the vertical edge, in that order. "Center" is no
        // known edge name and gives None, while "BothEdge" is the name that gives the enum value
        // Center.
        n.layout = test::studio::LayoutComponentSpec{true, 0.5f, "Center", "BothEdge", 3, 4};
        cases.push_back({"layout component", n, [](Node* node) {
                             auto* layout = dynamic_cast<ui::LayoutComponent*>(
                                 node->getComponent(ui::LayoutComponent::kComponentName));
                             ASSERT_NE(layout, nullptr);
                             EXPECT_TRUE(layout->isPositionPercentXEnabled());
                             EXPECT_FLOAT_EQ(layout->getPositionPercentX(), 0.5f);
                             // Only "LeftEdge", "RightEdge" and "BothEdge" are known.
                             EXPECT_EQ(layout->getHorizontalEdge(), ui::LayoutComponent::HorizontalEdge::None);
                             EXPECT_EQ(layout->getVerticalEdge(), ui::LayoutComponent::VerticalEdge::Center);
                             EXPECT_FLOAT_EQ(layout->getLeftMargin(), 3.0f);
                         }});
    }
    {
        NodeSpec n;
        n.className = "SingleNode";
        n.name = "single";
        // Leaves position and the other struct fields out of the buffer. The loader has to fall
        // back to (0, 0), and still attaches the component, which is why the action tag below is 0
        // and not -1.
        n.writeStructs = false;
        cases.push_back({"single node without structs", n, [](Node* node) {
                             EXPECT_EQ(node->getName(), "single");
                             EXPECT_EQ(node->getPosition(), Vec2(0, 0));
                             EXPECT_EQ(actionTagOf(node), 0);
                         }});
    }
    for (const Case& c : cases) {
        LayoutSpec layout;
        layout.root = c.spec;
        Node* node = load(layout);
        // Stands before the trace is set, so it names the case itself. A null here ends the whole
        // test, since no check could run on it.
        ASSERT_NE(node, nullptr) << c.what;
        SCOPED_TRACE(c.what);
        c.check(node);
    }
}

TEST_F(CsbLoaderTest, SpritesTakeImageBlendColourAndFlips)
{
    // The frame is 8 by 8 while atlas.png is expected to be 16 by 16, so a sprite's size tells
    // which image it took.
    writePlist("sheet.plist",
               dict("frames", dict("red", real("x", 0) + real("y", 0) + real("width", 8) + real("height", 8) +
                                              integer("originalWidth", 8) + integer("originalHeight", 8))) +
                   metadata(0));
    NodeSpec fileSprite;
    fileSprite.className = "Sprite";
    fileSprite.spritePath = "atlas.png";
    fileSprite.color = {128, 255, 0, 255};
    fileSprite.flipX = true;
    fileSprite.blend = std::make_pair(1, 1);
    NodeSpec frameSprite;
    frameSprite.className = "Sprite";
    frameSprite.spritePath = "red";
    // With this type the path is a frame name looked up in a sheet, not an image file.
    frameSprite.resourceType = 1;
    frameSprite.plistFile = "sheet.plist";
    NodeSpec missing;
    missing.className = "Sprite";
    missing.spritePath = "nowhere.png";
    NodeSpec escaping;
    escaping.className = "Sprite";
    escaping.spritePath = "../outside.png";
    NodeSpec root;
    root.children = {fileSprite, frameSprite, missing, escaping};
    LayoutSpec layout;
    // Lists the sheet at the root of the layout. The sprite's own plistFile names it too, but the
    // list is what the loader works through before it builds nodes.
    layout.textures = {"sheet.plist"};
    layout.root = root;

    Node* node = load(layout);
    ASSERT_NE(node, nullptr);
    // All four are kept: an image that cannot be used leaves an empty sprite behind instead of
    // dropping the node, so the indices below match the order of root.children.
    ASSERT_EQ(node->getChildren().size(), 4u);
    auto* file = dynamic_cast<Sprite*>(node->getChildren().at(0));
    auto* frame = dynamic_cast<Sprite*>(node->getChildren().at(1));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(file->getTexture(), nullptr);
    EXPECT_EQ(file->getContentSize(), Size(16, 16));
    EXPECT_EQ(file->getOpacity(), 128) << "a sprite's opacity follows its colour's alpha";
    EXPECT_EQ(file->getColor(), Color3B(255, 0, 255));
    EXPECT_TRUE(file->isFlippedX());
    EXPECT_EQ(file->getBlendFunc(), (BlendFunc{1, 1}));
    // The sheet of the root's texture list was loaded before the nodes.
    EXPECT_EQ(frame->getContentSize(), Size(8, 8));
    // No blend was set on this spec, so this is the value a sprite ends up with by default.
    EXPECT_EQ(frame->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(dynamic_cast<Sprite*>(node->getChildren().at(2))->getContentSize(), Size(0, 0));
    EXPECT_EQ(dynamic_cast<Sprite*>(node->getChildren().at(3))->getContentSize(), Size(0, 0));
    // A path that leads out of the tree is named in the log, besides giving the sprite no image.
    EXPECT_TRUE(loggedLine("../outside.png"));
}

TEST_F(CsbLoaderTest, UnknownClassesAreLeftOutWithTheirSubtree)
{
    NodeSpec grandChild;
    grandChild.name = "lost";
    NodeSpec unknown;
    // "Node" alone would load. The custom class name takes precedence, and its missing reader
    // drops the node.
    unknown.className = "Node";
    unknown.customClassName = "Gizmo"; // no reader is registered under "GizmoReader"
    unknown.children = {grandChild};
    NodeSpec kept;
    kept.name = "kept";
    NodeSpec noOptions;
    // A node entry without options is dropped too, even though its class is an ordinary one.
    noOptions.withoutOptions = true;
    NodeSpec audio;
    audio.className = "SimpleAudio";
    audio.name = "music";
    NodeSpec root;
    root.children = {unknown, kept, noOptions, audio};
    LayoutSpec layout;
    layout.root = root;

    std::vector<std::string> attached;
    tree.write("mixed.csb", test::studio::buildCsb(layout));
    // Called directly and not through load(), because only this overload takes the callback.
    Node* node = CSLoader::createNode(
        "mixed.csb", [&attached](Ref* child) { attached.push_back(static_cast<Node*>(child)->getName()); });
    ASSERT_NE(node, nullptr);
    // Two of four are left and the gaps close up: "kept" was second in the list and is now at
    // index 0.
    ASSERT_EQ(node->getChildren().size(), 2u);
    EXPECT_EQ(node->getChildren().at(0)->getName(), "kept");
    // An audio holder stays as a plain node with its common properties.
    EXPECT_EQ(node->getChildren().at(1)->getName(), "music");
    // The callback runs just for nodes that were attached. "lost" is missing along with its
    // parent, and the root is not reported either.
    EXPECT_EQ(attached, std::vector<std::string>({"kept", "music"}));
    EXPECT_TRUE(loggedLine("no reader for class 'Gizmo'"));
}

TEST_F(CsbLoaderTest, ChildrenAttachInOrderWithOneCallbackEach)
{
    NodeSpec inner;
    inner.name = "c";
    NodeSpec a;
    a.name = "a";
    // Children are stored by value, so a spec must be complete before it is copied into its
    // parent; hence the order from the innermost node outwards.
    a.children = {inner};
    NodeSpec b;
    b.name = "b";
    NodeSpec root;
    root.name = "root";
    root.children = {a, b};
    LayoutSpec layout;
    layout.root = root;
    tree.write("tree.csb", test::studio::buildCsb(layout));

    std::vector<std::string> attached;
    Node* node = CSLoader::createNode("tree.csb", [&attached](Ref* child) {
        auto* n = static_cast<Node*>(child);
        // The sign records whether the node already had a parent when the callback ran: "+" for
        // yes, "-" for no.
        attached.push_back(n->getName() + (n->getParent() ? "+" : "-"));
    });
    ASSERT_NE(node, nullptr);
    // A subtree is finished before its top is attached: "c" joins "a" first, then "a" joins the
    // root, then "b" follows. The root gets no callback.
    EXPECT_EQ(attached, std::vector<std::string>({"c+", "a+", "b+"}));
    EXPECT_EQ(node->getChildByName("a")->getChildByName("c")->getName(), "c");
}

TEST_F(CsbLoaderTest, NestedLayoutsRunTheirOwnTimeline)
{
    NodeSpec mover;
    mover.name = "mover";
    mover.actionTag = 8;
    NodeSpec innerRoot;
    innerRoot.name = "inner";
    innerRoot.children = {mover};
    LayoutSpec innerLayout;
    innerLayout.root = innerRoot;
    innerLayout.duration = 30;
    // The 8 matches the mover's action tag, which is how a timeline finds its node. The keys run
    // from (5, 6) at frame 0 to (35, 6) at frame 30.
    innerLayout.timelines = {{"Position", 8, {test::studio::key(0, 5, 6), test::studio::key(30, 35, 6)}}};
    tree.write("inner.csb", test::studio::buildCsb(innerLayout));

    // Only the first file gives a timeline. For the empty name, the absent file and the file
    // naming itself, the project node must still appear with its own name and position.
    struct Case {
        const char* file;
        bool hasTimeline;
    } cases[] = {{"inner.csb", true}, {"", false}, {"missing.csb", false}, {"outer.csb", false}};
    for (const Case& c : cases) {
        NodeSpec project;
        project.className = "ProjectNode";
        project.projectFile = c.file;
        project.innerActionSpeed = 2.0f;
        project.name = "nested";
        project.x = 7;
        // The nested timeline runs under the node's tag, so getActionByTag(99) below finds it.
        project.tag = 99;
        NodeSpec root;
        root.children = {project};
        LayoutSpec layout;
        layout.root = root;
        // "outer.csb" names itself: refused instead of loading forever.
        Node* node = load(layout, "outer.csb");
        ASSERT_NE(node, nullptr) << c.file;
        ASSERT_EQ(node->getChildren().size(), 1u) << c.file;
        Node* nested = node->getChildren().at(0);
        // The project node's own name wins over "inner", the name of the nested file's root.
        EXPECT_EQ(nested->getName(), "nested") << c.file;
        EXPECT_EQ(nested->getPosition().x, 7.0f) << c.file;
        auto* action = dynamic_cast<::studio::timeline::ActionTimeline*>(nested->getActionByTag(99));
        EXPECT_EQ(action != nullptr, c.hasTimeline) << c.file;
        if (action) {
            EXPECT_FLOAT_EQ(action->getTimeSpeed(), 2.0f);
            // The timeline is attached but waits at frame 0 until it is told to play or is set to
            // a frame.
            EXPECT_FALSE(action->isPlaying());
            EXPECT_EQ(action->getCurrentFrame(), 0);
            // Halfway between the keys: 5 + (35 - 5) * 15 / 30 = 20. The mover is found directly
            // below the nested node, so no extra level lies between them.
            action->gotoFrameAndPause(15);
            ASSERT_NE(nested->getChildByName("mover"), nullptr);
            EXPECT_FLOAT_EQ(nested->getChildByName("mover")->getPosition().x, 20.0f);
        }
    }
    EXPECT_TRUE(loggedLine("contains itself"));
}

TEST_F(CsbLoaderTest, SuffixesAndEmptyInputs)
{
    // A default LayoutSpec already has a root node, so these bytes load and any refusal below
    // comes from the name.
    LayoutSpec layout;
    const std::string bytes = test::studio::buildCsb(layout);
    // Every name gets the same bytes. On a file system that ignores case, "a.csb" and "a.CSB" may
    // be one file, and that changes nothing here.
    for (const char* name : {"a.csb", "a.CSB", "a.json", "a", "a.csb.bak"})
        tree.write(name, bytes);
    EXPECT_NE(CSLoader::createNode("a.csb"), nullptr);
    // The suffix is compared with its case, and it must come last: "a.csb.bak" is refused as well.
    EXPECT_EQ(CSLoader::createNode("a.CSB"), nullptr);
    EXPECT_EQ(CSLoader::createNode("a.json", [](Ref*) {}), nullptr);
    EXPECT_EQ(CSLoader::createNode("a"), nullptr);
    EXPECT_EQ(CSLoader::createNode("a.csb.bak"), nullptr);
    EXPECT_EQ(CSLoader::createNode("absent.csb"), nullptr);
    EXPECT_EQ(CSLoader::createNode(Data()), nullptr);
    // Bytes in memory have no name, so no suffix rule applies to them.
    EXPECT_NE(CSLoader::createNode(dataOf(bytes)), nullptr);
    Node* sized = CSLoader::createNodeWithVisibleSize("a.csb");
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->getContentSize(), director->getVisibleSize());
    // A refused load must come back as null before the size is set on it.
    EXPECT_EQ(CSLoader::createNodeWithVisibleSize("a.CSB"), nullptr);

    LayoutSpec noTree;
    // The buffer stays well-formed; it just has no node tree.
    noTree.root.reset();
    EXPECT_EQ(CSLoader::createNode(dataOf(test::studio::buildCsb(noTree))), nullptr);
}

TEST_F(CsbLoaderTest, SharedSubtablesCannotStandForMoreThanTheFileHolds)
{
    // A few hundred bytes standing for 56,000 nodes and 40,000 key frames.
    const std::string shared = test::studio::buildSharedCsb(6, 6);
    // 200 timelines with 200 key frames each make the 40,000 key frames. The buffer above reaches
    // its node count as 1 + 6 + 36 and so on up to 6^6, which is 55,987.
    const std::string wide = test::studio::buildSharedCsb(3, 200);
    for (const std::string* bytes : {&shared, &wide}) {
        logCapture->clear();
        EXPECT_EQ(CSLoader::createNode(dataOf(*bytes)), nullptr);
        // One line for the whole buffer, so it is refused as a unit and not node by node. The
        // count is taken before createTimeline, whose own message would add to it.
        EXPECT_EQ(logCapture->size(), 1u);
        EXPECT_TRUE(loggedLine("not a well-formed .csb buffer"));
        EXPECT_EQ(CSLoader::createTimeline(dataOf(*bytes), "shared.csb"), nullptr);
    }
    // The same shapes with few enough copies load whole.
    const std::string small = test::studio::buildSharedCsb(2, 2);
    Node* node = CSLoader::createNode(dataOf(small));
    ASSERT_NE(node, nullptr);
    // Two levels of two: the root has 2 children and each of them 2 more, 7 nodes in all.
    ASSERT_EQ(node->getChildrenCount(), 2u);
    EXPECT_EQ(node->getChildren().at(1)->getChildrenCount(), 2u);
    auto* action = CSLoader::createTimeline(dataOf(small), "small.csb");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getTimelines().size(), 2u);
}

TEST_F(CsbLoaderTest, NestedFilesNamingEachOtherManyTimesAreBounded)
{
    // "l0.csb" lists "l1.csb" 26 times, which lists "l2.csb" 26 times, which
    // holds 26 nodes: 18,000 nodes from three small files.
    const auto writeLevel = [this](const std::string& name, const std::string& nested) {
        // A default spec is a plain node. It becomes a nested layout just when a file name is
        // given, so "l2.csb" ends the chain.
        NodeSpec child;
        if (!nested.empty()) {
            child.className = "ProjectNode";
            child.projectFile = nested;
        }
        LayoutSpec layout;
        layout.root->children.assign(26, child);
        tree.write(name, test::studio::buildCsb(layout));
    };
    writeLevel("l2.csb", "");
    writeLevel("l1.csb", "l2.csb");
    writeLevel("l0.csb", "l1.csb");

    logCapture->clear();
    // Below the root, the levels add 26 + 676 + 17,576 = 18,278 nodes, which passes the limit of
    // 16,384 although no single file comes near it.
    EXPECT_EQ(CSLoader::createNode("l0.csb"), nullptr);
    EXPECT_EQ(logCapture->size(), 1u);
    EXPECT_TRUE(loggedLine("more than 16384 nodes; refused"));
    // One level less loads whole, and the count starts again per load.
    Node* node = CSLoader::createNode("l1.csb");
    // 26 + 676 = 702 nodes below the root. The refused load before it had already used up the
    // limit, so a count that carried over would refuse this one.
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getChildrenCount(), 26u);
    EXPECT_EQ(node->getChildren().at(25)->getChildrenCount(), 26u);
    EXPECT_NE(CSLoader::createNode("l1.csb"), nullptr);
}

TEST_F(CsbLoaderTest, BrokenBuffersGiveNull)
{
    NodeSpec child;
    child.className = "Sprite";
    child.spritePath = "atlas.png";
    NodeSpec root;
    root.children = {child, child};
    LayoutSpec layout;
    layout.root = root;
    layout.duration = 10;
    layout.timelines = {{"Position", 0, {test::studio::key(0), test::studio::key(10, 3, 4)}}};
    const std::string good = test::studio::buildCsb(layout);
    // Proves the undamaged buffer loads, so the refusals below are due to the damage.
    ASSERT_NE(CSLoader::createNode(dataOf(good)), nullptr);

    std::vector<std::string> broken;
    // A flatbuffer starts with a 4-byte offset to its root table. One byte cuts into that offset,
    // four leave nothing behind it, and the last cut misses a single byte at the end.
    for (std::size_t cut : {std::size_t(1), std::size_t(4), std::size_t(16), good.size() / 2, good.size() - 1})
        broken.push_back(good.substr(0, cut));
    std::string rootPastEnd = good;
    // The offset is little-endian, so this sets its lowest byte and the next line its highest.
    // 0x7F at the top makes it more than two thousand million, far past the end of the buffer.
    rootPastEnd[0] = static_cast<char>(0xF0);
    rootPastEnd[3] = 0x7F;
    broken.push_back(rootPastEnd);
    broken.push_back(std::string(64, '\xFF'));
    for (std::size_t i = 0; i < broken.size(); ++i) {
        logCapture->clear();
        EXPECT_EQ(CSLoader::createNode(dataOf(broken[i])), nullptr) << "case " << i;
        // Each buffer gets a name of its own, so no result kept under a name could answer for
        // another buffer.
        EXPECT_EQ(CSLoader::createTimeline(dataOf(broken[i]), "broken" + std::to_string(i) + ".csb"), nullptr)
            << "case " << i;
        EXPECT_FALSE(logCapture->empty()) << "case " << i;
    }

    // Well-formed flatbuffers of another kind hold no node tree.
    logCapture->clear();
    EXPECT_EQ(CSLoader::createNode(dataOf(test::studio::buildLanguageFile({{"k", "v"}}))), nullptr);
    EXPECT_FALSE(logCapture->empty());

    // Every single-byte change of a valid file either loads or is refused.
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Starts from the good bytes each time, so exactly one byte differs. XOR with a value
        // other than zero always changes it.
        std::string changed = good;
        changed[at] = static_cast<char>(changed[at] ^ 0x5A);
        // The results are ignored on purpose: a changed coordinate may still load while a changed
        // offset may not. The test is that both calls return for every position.
        CSLoader::createNode(dataOf(changed));
        CSLoader::createTimeline(dataOf(changed), "changed" + std::to_string(at) + ".csb");
    }
}

} // namespace
} // namespace e2d

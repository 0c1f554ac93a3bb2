// JSON layouts written by the fixture builder load into the same node trees
// as the .csb form of the same description; the file's timeline is cached;
// nested files, folders and broken or hostile text are handled without a
// crash.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "2d/core/Scene.h"
#include "2d/sprites/Sprite.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

namespace e2d {
namespace {

using test::studio::LayoutSpec;
using test::studio::NodeSpec;

// Adds one shared sprite sheet to the studio fixture. Only tests whose layouts name "sheet.plist"
// at the root folder call the helper; the folder test writes its own sheet under ui/ instead.
class JsonLayoutTest : public test::StudioFixture {
protected:
    // Must run before a layout naming "sheet.plist" is loaded. The sheet holds a single frame,
    // "red", 8 by 8 at the origin of the atlas image. The whole image measures 16 by 16, as the
    // folder test expects, so a content size of 8 by 8 proves that the frame was used and not the
    // full picture.
    void writeSheet()
    {
        writePlist("sheet.plist",
                   dict("frames", dict("red", real("x", 0) + real("y", 0) + real("width", 8) + real("height", 8) +
                                                  integer("originalWidth", 8) + integer("originalHeight", 8))) +
                       metadata(0));
        writeImage("sheet.png", atlasPixels());
    }
};

// Gives -1 when the node has no timeline data as its user object. That differs from 0, which is
// what a JSON record without an actionTag yields, so callers can tell "no data" from "tag left
// out".
int jsonActionTag(Node* node)
{
    auto* data = dynamic_cast<::studio::timeline::ActionTimelineData*>(node->getUserObject());
    return data ? data->getActionTag() : -1;
}

// A .csb node carries its action tag in its extension data, a JSON node as
// its user object (a .csb file nested in a JSON one keeps the former).
int carriedActionTag(Node* node)
{
    // The component is looked up first and the user object is the fallback, so the same call works
    // on nodes from either road, including a tree that mixes both.
    auto* data = dynamic_cast<::studio::ComExtensionData*>(node->getComponent("ComExtensionData"));
    return data ? data->getActionTag() : jsonActionTag(node);
}

// What both roads carry, node by node; names are not part of the JSON
// road's node properties.
void expectSameTree(Node* fromCsb, Node* fromJson, const std::string& path)
{
    // Each level of the recursion adds its own trace, so a failure deep down lists its chain of
    // child indices: "root/0/0" is the first child of the first child.
    SCOPED_TRACE(path);
    // A failed ASSERT returns from this call only; the caller carries on. The null checks have to
    // come first because everything below dereferences both nodes.
    ASSERT_NE(fromCsb, nullptr);
    ASSERT_NE(fromJson, nullptr);
    // Applied to the dereferenced nodes, typeid compares the dynamic classes, so a plain Node
    // standing where a Sprite belongs is reported even if all other properties agree.
    EXPECT_EQ(typeid(*fromCsb), typeid(*fromJson));
    EXPECT_EQ(fromCsb->getTag(), fromJson->getTag());
    EXPECT_EQ(carriedActionTag(fromCsb), carriedActionTag(fromJson));
    EXPECT_EQ(fromCsb->getPosition(), fromJson->getPosition());
    EXPECT_FLOAT_EQ(fromCsb->getScaleX(), fromJson->getScaleX());
    EXPECT_FLOAT_EQ(fromCsb->getScaleY(), fromJson->getScaleY());
    EXPECT_FLOAT_EQ(fromCsb->getRotationSkewX(), fromJson->getRotationSkewX());
    EXPECT_FLOAT_EQ(fromCsb->getRotationSkewY(), fromJson->getRotationSkewY());
    EXPECT_EQ(fromCsb->getAnchorPoint(), fromJson->getAnchorPoint());
    EXPECT_EQ(fromCsb->getContentSize(), fromJson->getContentSize());
    EXPECT_EQ(fromCsb->getLocalZOrder(), fromJson->getLocalZOrder());
    EXPECT_EQ(fromCsb->isVisible(), fromJson->isVisible());
    EXPECT_EQ(fromCsb->getOpacity(), fromJson->getOpacity());
    EXPECT_EQ(fromCsb->getColor(), fromJson->getColor());
    if (auto* csbSprite = dynamic_cast<Sprite*>(fromCsb)) {
        auto* jsonSprite = dynamic_cast<Sprite*>(fromJson);
        // The class mismatch above is only an EXPECT and does not stop the call, so the cast
        // result needs its own check before it is used.
        ASSERT_NE(jsonSprite, nullptr);
        // Compares whether a texture is present, not which one it is. The rectangle below is
        // likewise compared by size and not by origin.
        EXPECT_EQ(csbSprite->getTexture() != nullptr, jsonSprite->getTexture() != nullptr);
        EXPECT_EQ(csbSprite->getTextureRect().size, jsonSprite->getTextureRect().size);
        EXPECT_EQ(csbSprite->isFlippedX(), jsonSprite->isFlippedX());
        EXPECT_EQ(csbSprite->isFlippedY(), jsonSprite->isFlippedY());
    }
    // Has to be an ASSERT: the loop counts the .csb side's children and uses the same index on the
    // JSON side, which would run out of range if that side had fewer.
    ASSERT_EQ(fromCsb->getChildrenCount(), fromJson->getChildrenCount());
    for (std::size_t i = 0; i < fromCsb->getChildrenCount(); ++i)
        expectSameTree(fromCsb->getChildren().at(i), fromJson->getChildren().at(i), path + "/" + std::to_string(i));
}

// Describes a tree with a hidden node holding a file sprite, a sheet-frame sprite and a nested
// file, plus one timeline. Callers that only need the timeline or the text pass an empty
// nestedFile. Paired values such as scaleX 2 and scaleY 0.5, or skews 15 and 25, differ so that
// swapped axes would show up in a comparison.
LayoutSpec richLayout(const std::string& nestedFile)
{
    NodeSpec fileSprite;
    fileSprite.className = "Sprite";
    fileSprite.spritePath = "atlas.png";
    fileSprite.tag = 3;
    // The Position timeline at the end refers to this action tag, not to tag 3; changing one
    // without the other leaves the timeline without its target.
    fileSprite.actionTag = 30;
    fileSprite.x = 12;
    fileSprite.y = -4;
    fileSprite.anchorX = 0.5f;
    fileSprite.anchorY = 0.5f;
    fileSprite.color = {255, 255, 0, 255};
    fileSprite.alpha = 200;
    fileSprite.flipX = true;
    NodeSpec frameSprite;
    frameSprite.className = "Sprite";
    frameSprite.spritePath = "red";
    // Marks the image as a frame of plistFile. The file sprite above leaves this field at its
    // default and names an image file.
    frameSprite.resourceType = 1;
    frameSprite.plistFile = "sheet.plist";
    frameSprite.anchorX = 0.5f;
    frameSprite.anchorY = 0.5f;
    frameSprite.flipY = true;
    NodeSpec single;
    single.className = "SingleNode";
    single.tag = 5;
    single.zOrder = 2;
    single.scaleX = 2;
    single.scaleY = 0.5f;
    single.rotationSkewX = 15;
    single.rotationSkewY = 25;
    // Hidden on purpose: the comparison must still reach the sprite below it, since a hidden node
    // keeps its children.
    single.visible = false;
    single.children = {fileSprite};
    NodeSpec nested;
    nested.className = "ProjectNode";
    nested.projectFile = nestedFile;
    nested.tag = 9;
    nested.x = 40;
    nested.y = 50;
    NodeSpec root;
    root.tag = 1;
    root.actionTag = 10;
    root.width = 320;
    root.height = 240;
    root.anchorX = 0.25f;
    root.anchorY = 0.75f;
    // The order matters: the comparison test reads the frame sprite at index 1 and finds the
    // nested node by its tag 9. It looks at the children before any frame is run, so the first
    // child's higher z order has not moved it.
    root.children = {single, frameSprite, nested};
    LayoutSpec layout;
    layout.textures = {"sheet.plist"};
    layout.root = root;
    // Matches the last key of the timeline below, which sits on frame 24. The cache test expects
    // this duration and the speed of 1.5 back.
    layout.duration = 24;
    layout.speed = 1.5f;
    layout.timelines = {{"Position", 30, {test::studio::key(0, 1, 2), test::studio::key(24, 5, 6)}}};
    return layout;
}

TEST_F(JsonLayoutTest, LoadsTheSameTreeAsTheBinaryForm)
{
    writeSheet();
    NodeSpec innerChild;
    innerChild.className = "Sprite";
    innerChild.spritePath = "atlas.png";
    innerChild.tag = 77;
    NodeSpec innerRoot;
    innerRoot.children = {innerChild};
    LayoutSpec inner;
    inner.root = innerRoot;
    tree.write("inner.csb", test::studio::buildCsb(inner));
    tree.write("inner.json", test::studio::buildJsonLayout(inner));

    // The nested file is either form: a JSON layout may nest a .csb one.
    for (const char* nestedFile : {"inner.csb", "inner.json"}) {
        SCOPED_TRACE(nestedFile);
        const LayoutSpec layout = richLayout(nestedFile);
        // The binary side nests inner.csb in both passes; only the JSON side switches. Both inner
        // files come from the same description, so the expected tree is the same each time.
        tree.write("rich.csb", test::studio::buildCsb(richLayout("inner.csb")));
        tree.write("rich.json", test::studio::buildJsonLayout(layout));
        Node* fromCsb = CSLoader::createNode("rich.csb");
        Node* fromJson = CSLoader::createNode("rich.json");
        expectSameTree(fromCsb, fromJson, "root");
        // The helper checks this too, but its ASSERT ends only the helper, so the pointer has to
        // be checked again before it is used here.
        ASSERT_NE(fromJson, nullptr);
        // The record's tag 9 lands on the nested file's own root: its first child is already the
        // inner sprite with tag 77, with no wrapper node in between.
        EXPECT_EQ(fromJson->getChildByTag(9)->getChildren().at(0)->getTag(), 77);
        // The frame sprite found the sheet that the file's texture list loaded.
        auto* frame = dynamic_cast<Sprite*>(fromJson->getChildren().at(1));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getContentSize(), Size(8, 8));
        // Nothing of either tree was refused (the JSON timeline's frames have
        // no reader and are reported apart).
        EXPECT_FALSE(loggedLine("layout"));
        // The frame cache is shared by both passes. Emptying it makes the second pass load the
        // sheet again instead of finding "red" left over from the first.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
}

TEST_F(JsonLayoutTest, CachesTheFilesTimelineWithoutAttachingIt)
{
    tree.write("timed.json", test::studio::buildJsonLayout(richLayout("")));
    Node* node = CSLoader::createNode("timed.json");
    ASSERT_NE(node, nullptr);
    // Loading the node reads the timeline but does not run it; a caller has to fetch the action
    // and start it.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Read from the cache: the file itself is gone.
    ASSERT_EQ(std::remove(tree.path("timed.json").c_str()), 0);
    // Drops what FileUtils remembers from earlier lookups, so a remembered entry cannot hide that
    // the file was deleted.
    FileUtils::getInstance()->purgeCachedEntries();
    auto* action = CSLoader::createTimeline("timed.json");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 24);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 1.5f);
    // The counter-check: nodes are not cached, so loading the tree now fails. This shows that the
    // file is really out of reach and that the action above came from memory.
    EXPECT_EQ(CSLoader::createNode("timed.json"), nullptr);
}

TEST_F(JsonLayoutTest, AnUnusedMemberNestedTooDeepRefusesTheFile)
{
    // A layout that loads, with one member it never reads nested 90,000
    // levels deep (180 KB).
    const std::string good = test::studio::buildJsonLayout(richLayout(""));
    // The next line cuts off the first character and puts its own opening brace and the unused
    // member in front, which gives valid JSON only if that character was the brace.
    ASSERT_EQ(good[0], '{');
    const std::string deep = "{\"unused\":" + std::string(90000, '[') + std::string(90000, ']') + "," + good.substr(1);
    tree.write("deep.json", deep);
    // A second name for the timeline call, so its result cannot depend on anything the node load
    // did under the first name.
    tree.write("deep2.json", deep);

    logCapture->clear();
    EXPECT_EQ(CSLoader::createNode("deep.json"), nullptr);
    // Exactly one line: the refusal is reported once, even though the layout carries both a node
    // tree and a timeline.
    EXPECT_EQ(logCapture->size(), 1u);
    EXPECT_TRUE(loggedLine("nested more than 512 levels"));
    // The timeline reader refuses it the same way, cached or not.
    logCapture->clear();
    EXPECT_EQ(CSLoader::createTimeline("deep2.json"), nullptr);
    EXPECT_TRUE(loggedLine("nested more than 512 levels"));
    // No file called deep3.json is written; the text is handed over directly, so the depth limit
    // is shown to hold without going through a file.
    EXPECT_EQ(
        ::studio::timeline::ActionTimelineCache::getInstance()->loadAnimationActionWithContent("deep3.json", deep),
        nullptr);
}

TEST_F(JsonLayoutTest, TheFilesFolderPrefixesSpritesAndSheets)
{
    // Sheet and images exist only under ui/, while the layout names them without a folder. They
    // can be found only if the layout's own folder is put in front.
    writePlist("ui/sheet.plist",
               dict("frames", dict("blue", real("x", 0) + real("y", 8) + real("width", 8) + real("height", 8) +
                                               integer("originalWidth", 8) + integer("originalHeight", 8))) +
                   metadata(0));
    writeImage("ui/sheet.png", atlasPixels());
    writeImage("ui/small.png", atlasPixels());
    NodeSpec file;
    file.className = "Sprite";
    file.spritePath = "small.png";
    NodeSpec frame;
    frame.className = "Sprite";
    frame.spritePath = "blue";
    NodeSpec root;
    root.children = {file, frame};
    LayoutSpec layout;
    layout.textures = {"sheet.plist"};
    layout.root = root;
    tree.write("ui/panel.json", test::studio::buildJsonLayout(layout));

    CSLoader* loader = CSLoader::getInstance();
    struct Case {
        bool record;
        const char* path;
        Size fileSize;
        Size frameSize;
    } cases[] = {{true, "ui/", Size(16, 16), Size(8, 8)}, {false, "", Size(0, 0), Size(0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Without this, "blue" would still be cached from the first case and the second would
        // measure 8 by 8 instead of 0 by 0.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        loader->setRecordJsonPath(c.record);
        EXPECT_EQ(loader->isRecordJsonPath(), c.record);
        Node* node = CSLoader::createNode("ui/panel.json");
        // Unresolved images do not fail the load: even with recording off the node and both
        // children exist, and only their sizes tell the cases apart.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(loader->getJsonPath(), c.path);
        ASSERT_EQ(node->getChildrenCount(), 2u);
        EXPECT_EQ(node->getChildren().at(0)->getContentSize(), c.fileSize);
        EXPECT_EQ(node->getChildren().at(1)->getContentSize(), c.frameSize);
    }
}

TEST_F(JsonLayoutTest, RecordDefaultsAndOddValues)
{
    struct Case {
        const char* what;
        const char* options;
        // A plain function pointer is enough because the lambdas capture nothing. Each check
        // receives the loaded root node.
        void (*check)(Node*);
    } cases[] = {
        {"no visible key: hidden", R"({})",
         [](Node* n) {
             EXPECT_FALSE(n->isVisible());
             EXPECT_EQ(n->getTag(), 0);
             EXPECT_EQ(jsonActionTag(n), 0);
         }},
        {"values of the wrong kind read as defaults",
         R"({"visible":"yes","x":"ten","tag":1.5e300,"scaleX":null,"colorR":[1],"actionTag":"4"})",
         [](Node* n) {
             EXPECT_FALSE(n->isVisible());
             EXPECT_EQ(n->getPosition(), Vec2(0, 0));
             EXPECT_EQ(n->getTag(), 0);
             EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f);
             EXPECT_EQ(n->getColor(), Color3B::WHITE);
             EXPECT_EQ(jsonActionTag(n), 0);
         }},
        {"opacity and colours keep their low byte", R"({"visible":true,"opacity":300,"colorG":256})",
         [](Node* n) {
             EXPECT_TRUE(n->isVisible());
             // 300 is 256 + 44, so the low byte is 44. In the same way colorG 256 becomes 0, while
             // the absent red and blue stay at 255.
             EXPECT_EQ(n->getOpacity(), 44);
             EXPECT_EQ(n->getColor(), Color3B(255, 0, 255));
         }},
        {"rotation, skew and anchor", R"({"rotation":30,"skewX":5,"skewY":6,"anchorPointX":0.5,"anchorPointY":1})",
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getRotation(), 30.0f);
             EXPECT_FLOAT_EQ(n->getSkewX(), 5.0f);
             EXPECT_FLOAT_EQ(n->getSkewY(), 6.0f);
             EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 1.0f));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's options are spliced into a minimal layout and the closing braces end the node
        // tree and the document. The text is loaded directly, so no file or folder takes part.
        Node* node = CSLoader::getInstance()->loadNodeWithContent(
            std::string(R"({"nodeTree":{"classname":"Node","options":)") + c.options + "}}");
        ASSERT_NE(node, nullptr);
        c.check(node);
    }
}

TEST_F(JsonLayoutTest, TextsWithoutAFontFallBackQuietlyAndANamedMissingFontIsToldOnce)
{
    // Neither stand-in the text widgets start with is installed here; the
    // named font is installed nowhere.
    const std::string layout = R"({"nodeTree":{"classname":"Node","children":[
        {"classname":"Text","options":{"classname":"Text","visible":true,"text":"no font"}},
        {"classname":"TextField","options":{"classname":"TextField","visible":true,"placeHolder":"none either"}},
        {"classname":"Text","options":{"classname":"Text","visible":true,"text":"named",
                                       "fontName":"No Such Layout Font"}},
        {"classname":"Text","options":{"classname":"Text","visible":true,"text":"named again",
                                       "fontName":"No Such Layout Font"}}]}})";
    logCapture->clear();
    Node* node = CSLoader::getInstance()->loadNodeWithContent(layout);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getChildrenCount(), 4u);
    // Running two frames with the node in a scene also catches messages that appear only once the
    // texts are laid out or drawn, not just those logged while loading.
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    scene->addChild(node);
    runFrames(2);
    std::size_t told = 0;
    for (const std::string& line : logCapture->lines()) {
        EXPECT_EQ(line.find("\"Helvetica\""), std::string::npos) << line;
        EXPECT_EQ(line.find("\"Thonburi\""), std::string::npos) << line;
        // Adds 1 for each line that equals the whole message. Two texts name the missing font, yet
        // the total must be 1, so a message per text would fail here.
        told += line == "SystemFonts: font \"No Such Layout Font\" is not installed; the default sans font draws it";
    }
    EXPECT_EQ(told, 1u);
}

// Here the faulty record is the root or the document itself, so nothing remains to return and the
// result is null. The same kind of fault in a child record only drops that child, as the next test
// shows.
TEST_F(JsonLayoutTest, WrongShapesAreRefusedWithALogLine)
{
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"nodeTree\":"},
        {"an array", "[1,2,3]"},
        {"no node tree", R"({"textures":[]})"},
        {"a node tree that is no object", R"({"nodeTree":[{"classname":"Node"}]})"},
        {"a root of unknown class", R"({"nodeTree":{"classname":"Teapot","children":[{"classname":"Node"}]}})"},
        {"a class name that is no string", R"({"nodeTree":{"classname":7}})"},
        {"a nested file outside the folder",
         R"({"nodeTree":{"classname":"SubGraph","options":{"fileName":"../x.json"}}})"},
        {"a particle system without its file", R"({"nodeTree":{"classname":"Particle","options":{}}})"},
        {"a tiled map without a map", R"({"nodeTree":{"classname":"TMXTiledMap","options":{"tmxString":"<map/>"}}})"},
        {"an empty text", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, otherwise a line logged by an earlier case would satisfy the
        // check below.
        logCapture->clear();
        EXPECT_EQ(CSLoader::getInstance()->loadNodeWithContent(c.text), nullptr);
        EXPECT_FALSE(logCapture->empty());
    }
}

TEST_F(JsonLayoutTest, BadRecordsAreLeftOutAndTheRestLoads)
{
    std::string deep = R"({"classname":"Node","options":{"tag":1}})";
    // Wraps the innermost node in ten more levels than the loader's bound. The wrappers carry no
    // options, so the outermost one has tag 0 and can be recognised by that in the list of tags
    // below.
    for (int i = 0; i < CSLoader::kMaxJsonDepth + 10; ++i)
        deep = R"({"classname":"Node","children":[)" + deep + "]}";
    // Sheet 0 is good, entry 1 is a number and entry 2 climbs out of the folder; the log lines
    // checked below name the bad ones by these indices.
    const std::string text = R"({"textures":["sheet.plist", 5, "../up.plist"], "texturesPng":["sheet.png"],
        "nodeTree":{"classname":"Node","options":{"tag":100,"components":[{"componentType":"Nope"}, 3]},
        "children":[
            {"classname":"Teapot","options":{"tag":1},"children":[{"classname":"Node"}]},
            "not a record",
            {"classname":"Node","options":{"tag":2},"children":{"not":"an array"}},
            {"classname":"SubGraph","options":{"tag":3,"fileName":"self.json"}},
            {"classname":"Sprite","options":{"tag":4,"fileName":"nowhere.png"}},
            {"classname":"Sprite","options":{"tag":5,"fileName":"/etc/passwd"}},
            )" + deep + R"(
        ]}})";
    writeSheet();
    // The name has to match the sub-graph record's fileName, as that is what makes the layout nest
    // itself.
    tree.write("self.json", text);
    Node* node = CSLoader::createNode("self.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTag(), 100);
    // Seven child records leave four nodes. The Teapot goes together with its child, which is not
    // moved up in its place, and the bare string goes too. The node with tag 2 stays although its
    // "children" is an object; it just gets none from it.
    std::vector<int> tags;
    for (Node* child : node->getChildren())
        tags.push_back(child->getTag());
    // The self-nesting sub-graph is refused and left out; missing and unsafe
    // sprite files give empty sprites; the deep chain is cut at the bound.
    EXPECT_EQ(tags, std::vector<int>({2, 4, 5, 0}));
    EXPECT_EQ(node->getChildByTag(4)->getContentSize(), Size(0, 0));
    EXPECT_EQ(node->getChildByTag(5)->getContentSize(), Size(0, 0));
    EXPECT_TRUE(loggedLine("no loader for class 'Teapot'"));
    EXPECT_TRUE(loggedLine("contains itself"));
    EXPECT_TRUE(loggedLine("nested more than"));
    EXPECT_TRUE(loggedLine("component type 'Nope'"));
    EXPECT_TRUE(loggedLine("sprite sheet 1"));
    EXPECT_TRUE(loggedLine("sprite sheet 2"));
    // The good sheet is loaded in spite of the bad entries next to it in the list.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("red"), nullptr);
    // A second init installs nothing new and replaces nothing.
    CSLoader::getInstance()->init();
    EXPECT_NE(CSLoader::createNode("self.json"), nullptr);
}

TEST_F(JsonLayoutTest, SuffixesPickTheRoad)
{
    LayoutSpec layout;
    // All four files hold the same text, so a different result can only come from the name. The
    // suffix match is case-sensitive: ".json" and ".ExportJson" load, ".JSON" and ".exportjson" do
    // not.
    const std::string json = test::studio::buildJsonLayout(layout);
    for (const char* name : {"a.json", "a.ExportJson", "a.JSON", "a.exportjson"})
        tree.write(name, json);
    EXPECT_NE(CSLoader::createNode("a.json"), nullptr);
    EXPECT_NE(CSLoader::createNode("a.ExportJson"), nullptr);
    EXPECT_EQ(CSLoader::createNode("a.JSON"), nullptr);
    EXPECT_EQ(CSLoader::createNode("a.exportjson"), nullptr);
    // The form that takes a callback gives null for a JSON layout, even though the same file loads
    // without one.
    EXPECT_EQ(CSLoader::createNode("a.json", [](Ref*) {}), nullptr);
    EXPECT_EQ(CSLoader::createNode("absent.json"), nullptr);
}

TEST_F(JsonLayoutTest, AudioComponentsKeepTheirFileLoopAndName)
{
    // Three components of one type sit on one node and are told apart by componentName, which is
    // also the key used to fetch them below.
    const std::string text = R"({"nodeTree":{"classname":"Node","options":{"tag":1,"components":[
        {"componentType":"ComAudio","componentName":"steps","componentEnabled":true,
         "comAudioFilePath":"sounds/steps.wav","comAudioloop":true},
        {"componentType":"ComAudio","componentName":"bare"},
        {"componentType":"ComAudio","componentName":"escaping","comAudioFilePath":"../../etc/shadow"}]}}})";
    Node* node = CSLoader::getInstance()->loadNodeWithContent(text);
    ASSERT_NE(node, nullptr);
    const struct {
        const char* name;
        const char* file;
        bool loop, enabled;
    } cases[] = {
        {"steps", "sounds/steps.wav", true, true},
        {"bare", "", false, false},
        {"escaping", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* audio = dynamic_cast<::studio::ComAudio*>(node->getComponent(c.name));
        ASSERT_NE(audio, nullptr);
        // Compares the characters; EXPECT_EQ on C strings would compare the pointers.
        EXPECT_STREQ(audio->getFile(), c.file);
        EXPECT_EQ(audio->isLoop(), c.loop);
        EXPECT_EQ(audio->isEnabled(), c.enabled);
    }
    EXPECT_TRUE(loggedLine("not a safe name"));
    // An unknown type is logged by its name, as 'Nope' is in the test of bad records. The absence
    // of such a line shows that ComAudio was recognised, including the entry whose path was
    // refused.
    EXPECT_FALSE(loggedLine("component type 'ComAudio'"));
}

} // namespace
} // namespace e2d

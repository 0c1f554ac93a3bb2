// Armatures reached from scene files (the render component) and from .csb
// layouts (the armature node reader), with their starting animations.
#include "editor-support/studio/SceneTestSupport.h"

#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/reader/ArmatureNodeReader.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "editor-support/studio/scene/ComRender.h"
#include "fixtures/ArmatureFixtures.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace e2d {
namespace {

namespace csb = ::studio::csb;
using ::studio::Armature;

// Checks the two routes by which an exported armature becomes a live object. In a scene file the
// armature is the content of a render component on a scene object; in a .csb layout the node made
// from the record is the Armature itself. SetUp writes one sample armature in a JSON and a binary
// form, and the tests name those files by relative path, so they depend on it having run to its
// end. Besides the good files, the tests cover files that are refused and records whose file is
// missing.
class SceneArmatureTest : public test::SceneFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, as the writes below need the file tree it prepares.
        SceneFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so control
        // still arrives here. Without this test the writes would run on a fixture that is not
        // ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto sample = test::armature::sampleArmature();
        tree.write("anim/hero.ExportJson", test::armature::armatureJson(sample, 1.1f));
        tree.write("anim/hero.csb", test::armature::armatureBinary(sample, 1.1f, true));
    }

    // A layout holding one "ArmatureNode" record written from the XML element.
    Node* loadRecord(const std::string& xml)
    {
        // Builds the buffer from the inside out: the record's options, the record, the root's
        // options, the root. The XML decides only the record; the root gets the options of an
        // empty element.
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        tinyxml2::XMLDocument plain;
        plain.Parse("<AbstractNodeData/>");
        flatbuffers::FlatBufferBuilder builder(1024);
        const auto options =
            ::studio::ArmatureNodeReader::getInstance()->buildOptionsTable(document.RootElement(), &builder);
        const std::vector<flatbuffers::Offset<csb::CsbNodeTree>> children = {csb::CreateCsbNodeTreeDirect(
            builder, "ArmatureNode", nullptr,
            csb::CreateCsbNodeOptions(builder, flatbuffers::Offset<csb::CsbOptionsData>(options.o)))};
        const auto rootOptions = ::studio::NodeReader::getInstance()->buildOptionsTable(plain.RootElement(), &builder);
        const auto root = csb::CreateCsbNodeTreeDirect(
            builder, "Node", &children,
            csb::CreateCsbNodeOptions(builder, flatbuffers::Offset<csb::CsbOptionsData>(rootOptions.o)));
        builder.Finish(csb::CreateCsbRootDirect(builder, "", nullptr, nullptr, root));
        Node* layout = CSLoader::createNode(
            dataOf(std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize())));
        // No failure is recorded here. The callers cast the result and assert on it, and a
        // dynamic_cast of null gives null, so a failed load shows up at their ASSERT_NE.
        if (!layout || layout->getChildrenCount() != 1)
            return nullptr;
        return layout->getChildren().at(0);
    }
};

TEST_F(SceneArmatureTest, ScenesShowArmaturesPlayingTheirSelectedMovement)
{
    // Two forms of the armature file are crossed with two forms of the scene file, which makes the
    // four cases. The second component is a copy of the first with only its path changed, so both
    // select "walk".
    test::studio::SceneComponent fromJson;
    fromJson.className = "CCArmature";
    fromJson.path = "anim/hero.ExportJson";
    fromJson.selectedAction = "walk";
    test::studio::SceneComponent fromDocument = fromJson;
    fromDocument.path = "anim/hero.csb";
    const struct {
        const char* scene;
        test::studio::SceneComponent component;
        bool document;
    } cases[] = {
        {"json-armature.json", fromJson, false},
        {"json-armature.csb", fromJson, true},
        {"document-armature.json", fromDocument, false},
        {"document-armature.csb", fromDocument, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        test::studio::SceneObject root, hero;
        hero.tag = 3;
        hero.components = {c.component};
        root.children = {hero};
        tree.write(c.scene, c.document ? test::studio::buildSceneDocument(root) : test::studio::buildSceneJson(root));
        Node* scene = ::studio::SceneReader::getInstance()->createNodeWithSceneFile(c.scene);
        ASSERT_NE(scene, nullptr);
        // The lookup goes through the reader and not through the scene pointer, so it relies on
        // state that createNodeWithSceneFile left in the shared instance.
        Node* object = ::studio::SceneReader::getInstance()->getNodeByTag(3);
        ASSERT_NE(object, nullptr);
        // The entry sets no name of its own, so the component is found under its class name.
        auto* render = dynamic_cast<::studio::ComRender*>(object->getComponent("CCArmature"));
        ASSERT_NE(render, nullptr);
        auto* armature = dynamic_cast<Armature*>(render->getNode());
        ASSERT_NE(armature, nullptr);
        ASSERT_NE(armature->getArmatureData(), nullptr);
        EXPECT_EQ(armature->getArmatureData()->name, "hero");
        EXPECT_NE(armature->getBone("arm"), nullptr);
        // The test never calls play: the movement was started from the entry's selected action
        // during loading.
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "walk");
        EXPECT_TRUE(armature->getAnimation()->isPlaying());
    }
}

TEST_F(SceneArmatureTest, ArmatureFilesThatNameNoArmatureAreRefused)
{
    // Each path fails for its own reason: this JSON is cut short, the next one parses but its
    // armature has no name, hero.xml exists but is of neither supported form, and none.csb is
    // never written.
    tree.write("anim/broken.ExportJson", "{\"armature_data\":[");
    tree.write("anim/nameless.json", "{\"armature_data\":[{\"bone_data\":[]}]}");
    tree.write("anim/hero.xml", "<skeleton/>");
    for (const char* path : {"anim/broken.ExportJson", "anim/nameless.json", "anim/hero.xml", "anim/none.csb"}) {
        SCOPED_TRACE(path);
        test::studio::SceneObject root, hero;
        test::studio::SceneComponent armature;
        armature.className = "CCArmature";
        armature.path = path;
        hero.components = {armature};
        root.children = {hero};
        // The same scene file is overwritten on each pass, so only the armature path differs
        // between the cases.
        tree.write("bad.json", test::studio::buildSceneJson(root));
        Node* scene = ::studio::SceneReader::getInstance()->createNodeWithSceneFile("bad.json");
        ASSERT_NE(scene, nullptr);
        // Only the component is refused. The scene and its object still load, so a bad armature
        // costs the object its content and nothing more.
        EXPECT_EQ(scene->getChildren().at(0)->getComponent("CCArmature"), nullptr);
    }
    // The log is checked once after the loop, so these lines may come from whichever of the four
    // paths wrote them.
    EXPECT_TRUE(loggedLine("read json file["));
    EXPECT_TRUE(loggedLine("names no armature"));
}

TEST_F(SceneArmatureTest, ArmatureRecordsStartOrPauseTheirAnimation)
{
    Node* playing = loadRecord(R"(<AbstractNodeData Tag="2" IsLoop="True" IsAutoPlay="True"
        CurrentAnimationName="walk"><Position X="5" Y="6"/><FileData Type="Normal" Path="anim/hero.ExportJson"/>
        </AbstractNodeData>)");
    auto* armature = dynamic_cast<Armature*>(playing);
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getTag(), 2);
    EXPECT_EQ(armature->getPosition(), Vec2(5, 6));
    ASSERT_NE(armature->getArmatureData(), nullptr);
    EXPECT_EQ(armature->getArmatureData()->name, "hero");
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "walk");
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
    const auto& paths = FileUtils::getInstance()->getSearchPaths();
    // Loading an armature adds the folder of its file to the search paths. The comparison is of
    // whole strings, so the trailing slash is part of what is expected.
    EXPECT_NE(std::find(paths.begin(), paths.end(), tree.path("anim/")), paths.end());

    // Without "IsAutoPlay" the animation waits at its first frame.
    auto* paused = dynamic_cast<Armature*>(loadRecord(
        R"(<AbstractNodeData CurrentAnimationName="idle"><FileData Path="anim/hero.ExportJson"/></AbstractNodeData>)"));
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->getAnimation()->getCurrentMovementID(), "idle");
    EXPECT_TRUE(paused->getAnimation()->isPaused());
    EXPECT_EQ(paused->getAnimation()->getCurrentFrameIndex(), 0);

    // A missing file leaves the armature empty, with the common properties.
    auto* empty = dynamic_cast<Armature*>(
        loadRecord(R"(<AbstractNodeData Tag="4"><FileData Path="anim/nowhere.ExportJson"/></AbstractNodeData>)"));
    // Here the cast succeeds even without a file: the node is still an Armature, only without
    // data, so it has no bone "arm".
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTag(), 4);
    EXPECT_EQ(empty->getBone("arm"), nullptr);
}

} // namespace
} // namespace e2d

// Editor XML layouts converted into .csb buffers in memory: the fields the
// converter writes, the layouts the loader builds from them (every node kind,
// nested editor layouts, timelines played at a fixed step) and the texts it
// refuses.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "2d/sprites/Sprite.h"
#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/CsbResourceNodes_generated.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/reader/ComAudioReader.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/EventFrame.h"
#include "editor-support/studio/timeline/PlayableFrame.h"
#include "ui/layout/Layout.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

namespace csb = ::studio::csb;
using ::studio::CsbSerializer;
using ::studio::timeline::ActionTimeline;
using ::studio::timeline::ActionTimelineCache;
// One frame of a timeline that runs at speed 1. The playback checks step by this amount, so five
// steps mean frame 5 whatever the real time is.
constexpr float kFrameStep = 1.0f / 60.0f;

// An editor layout file around a content element's children.
std::string editorLayout(const std::string& content, const std::string& version = "3.10.0.0")
{
    // The raw strings break off inside the quotes of the Version attribute. Both arguments are
    // pasted in without escaping, so a caller must pass text that is valid XML at that place.
    // There are two Content elements, one in the other; the layout's parts are children of the
    // inner one.
    return R"(<GameFile><PropertyGroup Name="layout" Type="Layer" ID="a1" Version=")" + version +
           R"("/><Content ctype="GameProjectContent"><Content>)" + content + "</Content></Content></GameFile>";
}

// Fixture for tests that turn editor XML into a buffer and then read the buffer field by field or
// build nodes from it. The serializer is a single shared instance, so its simulator mode and its
// last builder would outlive a test; set-up and tear-down put both back.
class CsbSerializerTest : public test::StudioFixture {
protected:
    void SetUp() override
    {
        StudioFixture::SetUp();
        // A return in the base SetUp ends only that function, so a skip or a fatal failure has to
        // be asked for here. The serializer then stays null, which TearDown allows for.
        if (IsSkipped() || HasFatalFailure())
            return;
        serializer = CsbSerializer::getInstance();
        serializer->setSimulatorMode(false);
    }
    void TearDown() override
    {
        // Runs even when SetUp stopped early, hence the check. The builder is given up before the
        // fixture underneath is taken down.
        if (serializer) {
            serializer->deleteBuilder();
            serializer->setSimulatorMode(false);
        }
        StudioFixture::TearDown();
    }

    // The root of the buffer converted from `xml`, or null.
    const csb::CsbRoot* convert(const std::string& xml)
    {
        // The builder stays with the serializer; nobody here deletes it. The root returned below
        // points into its buffer and is no copy, so the tests finish reading one root before they
        // convert the next text.
        flatbuffers::FlatBufferBuilder* builder = serializer->convertXmlText(xml, "test.xml");
        if (!builder)
            return nullptr;
        flatbuffers::Verifier verifier(builder->GetBufferPointer(), builder->GetSize());
        // EXPECT and not ASSERT, because ASSERT_* cannot be used in a function that returns a
        // value. A buffer that fails the check is reported, and the root is still returned.
        EXPECT_TRUE(csb::VerifyCsbRootBuffer(verifier));
        return csb::GetCsbRoot(builder->GetBufferPointer());
    }

    // The first frame of the first timeline of a one-timeline layout.
    const csb::CsbFrame* onlyFrame(const std::string& property, const std::string& frame)
    {
        // The layout has an animation and no ObjectData, so nothing but the timeline is converted.
        // The property name decides which frame table is filled, and the element in `frame`
        // supplies its attributes.
        const csb::CsbRoot* root =
            convert(editorLayout(R"(<Animation Duration="10"><Timeline ActionTag="3" Property=")" + property + R"(">)" +
                                 frame + "</Timeline></Animation>"));
        // Anything but exactly one timeline counts as a failed conversion. The caller gets null
        // and asserts on it.
        if (!root || !root->action() || root->action()->timelines()->size() != 1)
            return nullptr;
        return root->action()->timelines()->Get(0)->frames()->Get(0);
    }

    // Keeps the order and any repeats of the list, since the tests compare both.
    static std::vector<std::string> texturesOf(const csb::CsbRoot* root)
    {
        std::vector<std::string> names;
        for (const flatbuffers::String* name : *root->textures())
            names.push_back(name->str());
        return names;
    }

    CsbSerializer* serializer = nullptr;
};

TEST_F(CsbSerializerTest, RootTreeAndNodeActionCarryTheEditorText)
{
    // Covers the root fields in one text: an animation, a layer with two children, and two
    // AnimationList elements in place of one with two entries.
    const csb::CsbRoot* root = convert(editorLayout(R"(
        <Animation Duration="40" Speed="1.0000" ActivedAnimationName="walk">
          <Timeline ActionTag="5" Property="Position"><PointFrame FrameIndex="0" X="1" Y="2"/></Timeline>
        </Animation>
        <ObjectData Name="Layer" ctype="GameLayerObjectData">
          <Children>
            <AbstractNodeData Name="plain" Tag="4"/>
            <AbstractNodeData Name="panel" ctype="PanelObjectData" CustomClassName="Shop"/>
          </Children>
        </ObjectData>
        <AnimationList><AnimationInfo Name="walk" StartIndex="0" EndIndex="20"/></AnimationList>
        <AnimationList><AnimationInfo Name="run" StartIndex="21" EndIndex="40"/></AnimationList>)"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->version()->str(), "3.10.0.0");
    // No image in the text comes from a sheet. The lists are still written, empty and not null, so
    // they can be read without a check.
    EXPECT_EQ(root->textures()->size(), 0u);
    EXPECT_EQ(root->texturesPng()->size(), 0u);
    const csb::CsbNodeTree* tree = root->nodeTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->classname()->str(), "Node") << "a layer object is a plain node";
    EXPECT_EQ(tree->customClassName()->str(), "");
    ASSERT_EQ(tree->children()->size(), 2u);
    EXPECT_EQ(tree->children()->Get(0)->classname()->str(), "Node") << "no ctype: a plain node";
    EXPECT_EQ(tree->children()->Get(1)->classname()->str(), "Panel");
    EXPECT_EQ(tree->children()->Get(1)->customClassName()->str(), "Shop");
    // The options are reached through a table pointer that does not tell its real type. The class
    // name "Panel" says which one it is, so the cast has to agree with the reader for that class.
    const auto* panelOptions =
        reinterpret_cast<const csb::CsbLayoutOptions*>(tree->children()->Get(1)->options()->data());
    ASSERT_NE(panelOptions, nullptr) << "panels are written by the layout reader";
    EXPECT_EQ(panelOptions->widgetOptions()->name()->str(), "panel");

    const csb::CsbNodeAction* action = root->action();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->duration(), 40);
    EXPECT_FLOAT_EQ(action->speed(), 1.0f);
    EXPECT_EQ(action->currentAnimationName()->str(), "walk");
    ASSERT_EQ(root->animationList()->size(), 2u) << "every list contributes";
    // Index 1 is the entry of the second AnimationList, so entries of separate lists end up in one
    // list in text order.
    EXPECT_EQ(root->animationList()->Get(1)->name()->str(), "run");
    EXPECT_EQ(root->animationList()->Get(1)->endIndex(), 40);

    // Without "Speed" and "Version": speed 0, and no version carried over
    // from the layout before.
    root = convert(R"(<GameFile><Content><Animation Duration="2"/></Content></GameFile>)");
    // This text has a bare Content directly under GameFile, with no wrapper around it and no
    // PropertyGroup.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->version()->str(), "");
    EXPECT_FLOAT_EQ(root->action()->speed(), 0.0f);
    // Without ObjectData there is no node tree, while the action is still written.
    EXPECT_EQ(root->nodeTree(), nullptr);
}

TEST_F(CsbSerializerTest, FramesOfEveryProperty)
{
    struct Case {
        const char* property;
        const char* frame;
        // Takes the one frame that onlyFrame() digs out of the buffer. Each check first asserts
        // that the expected table is there, because reading a table that was not written would
        // follow a null pointer.
        std::function<void(const csb::CsbFrame*)> check;
    } cases[] = {
        {"VisibleForFrame", R"(<BoolFrame FrameIndex="4" Tween="False" Value="False"/>)",
         [](const csb::CsbFrame* f) {
             ASSERT_NE(f->boolFrame(), nullptr);
             EXPECT_EQ(f->boolFrame()->frameIndex(), 4);
             EXPECT_FALSE(f->boolFrame()->tween());
             EXPECT_FALSE(f->boolFrame()->value());
             EXPECT_EQ(f->boolFrame()->easingData(), nullptr) << "no child, no easing";
         }},
        {"Position", R"(<PointFrame FrameIndex="2" X="3.5" Y="-4"><EasingData Type="3"/></PointFrame>)",
         [](const csb::CsbFrame* f) {
             ASSERT_NE(f->pointFrame(), nullptr);
             EXPECT_TRUE(f->pointFrame()->tween()) << "no Tween attribute: tweened";
             EXPECT_EQ(f->pointFrame()->position()->x(), 3.5f);
             EXPECT_EQ(f->pointFrame()->position()->y(), -4.0f);
             EXPECT_EQ(f->pointFrame()->easingData()->type(), 3);
             // The easing has a type but no points in the text; the list comes out empty, not
             // null.
             EXPECT_EQ(f->pointFrame()->easingData()->points()->size(), 0u);
         }},
        {"Scale", R"(<ScaleFrame Y="2"/>)",
         [](const csb::CsbFrame* f) {
             ASSERT_NE(f->scaleFrame(), nullptr);
             EXPECT_EQ(f->scaleFrame()->scale()->scaleX(), 0.0f) << "a missing X is 0, not 1";
             EXPECT_EQ(f->scaleFrame()->scale()->scaleY(), 2.0f);
         }},
        {"AnchorPoint",
         R"(<ScaleFrame X="0.5" Y="1"><E Type="-1"><Points><P X="0.1" Y="0.2"/><P X="0.9" Y="1"/></Points></E></ScaleFrame>)",
         [](const csb::CsbFrame* f) {
             // Anchor points share the scale frame's table. The easing element is called E here
             // and EasingData in other cases, so it is not found by that name.
             ASSERT_NE(f->scaleFrame(), nullptr);
             const auto* points = f->scaleFrame()->easingData()->points();
             ASSERT_EQ(points->size(), 2u);
             EXPECT_FLOAT_EQ(points->Get(1)->x(), 0.9f);
             EXPECT_EQ(f->scaleFrame()->easingData()->type(), -1);
         }},
        {"CColor", R"(<ColorFrame><EasingData Type="7"/><Color A="9" R="260" G="128" B="7"/></ColorFrame>)",
         [](const csb::CsbFrame* f) {
             ASSERT_NE(f->colorFrame(), nullptr);
             const csb::CsbColor* color = f->colorFrame()->color();
             EXPECT_EQ(color->a(), 255) << "alpha is never read";
             // 260 does not fit a byte: 260 - 256 = 4.
             EXPECT_EQ(color->r(), 4) << "low 8 bits";
             EXPECT_EQ(color->g(), 128);
             EXPECT_EQ(color->b(), 7);
             EXPECT_EQ(f->colorFrame()->easingData()->type(), 7) << "easing first, colour second: both";
         }},
        {"FrameEvent", R"(<EventFrame FrameIndex="6" Value="boom"/>)",
         [](const csb::CsbFrame* f) {
             ASSERT_NE(f->eventFrame(), nullptr);
             EXPECT_EQ(f->eventFrame()->value()->str(), "boom");
         }},
        {"Alpha", R"(<IntFrame Value="300"/>)",
         [](const csb::CsbFrame* f) {
             ASSERT_NE(f->intFrame(), nullptr);
             // An alpha frame stores a plain integer, so 300 passes through unchanged, unlike the
             // colour parts above.
             EXPECT_EQ(f->intFrame()->value(), 300);
         }},
        {"ActionValue",
         R"(<InnerActionFrame InnerActionType="Sometimes" CurrentAniamtionName="idle" SingleFrameIndex="3"/>)",
         [](const csb::CsbFrame* f) {
             ASSERT_NE(f->innerActionFrame(), nullptr);
             EXPECT_EQ(f->innerActionFrame()->innerActionType(), 0) << "unknown text: loop";
             // The attribute in the text is spelled CurrentAniamtionName, and that is the spelling
             // the converter reads. Correcting it in the test text would leave the name empty.
             EXPECT_EQ(f->innerActionFrame()->animationName()->str(), "idle");
             EXPECT_EQ(f->innerActionFrame()->singleFrameIndex(), 3);
         }},
        {"ActionValue", R"(<InnerActionFrame InnerActionType="SingleFrame"/>)",
         [](const csb::CsbFrame* f) { EXPECT_EQ(f->innerActionFrame()->innerActionType(), 2); }},
        {"BlendFunc", R"(<BlendFuncFrame FrameIndex="1"><E Type="4"/></BlendFuncFrame>)",
         [](const csb::CsbFrame* f) {
             ASSERT_NE(f->blendFrame(), nullptr);
             // The element names neither factor, so 1 and 771 are the values written by default.
             EXPECT_EQ(f->blendFrame()->blendFunc()->src(), 1);
             EXPECT_EQ(f->blendFrame()->blendFunc()->dst(), 771);
             EXPECT_EQ(f->blendFrame()->easingData(), nullptr) << "blend frames carry no easing";
         }},
        {"Mystery", R"(<Frame FrameIndex="2" X="4"/>)",
         [](const csb::CsbFrame* f) {
             // An unknown property still yields a timeline with a frame in it, which is why
             // onlyFrame() returns something. The frame just holds none of the tables checked
             // here.
             EXPECT_EQ(f->pointFrame(), nullptr);
             EXPECT_EQ(f->scaleFrame(), nullptr);
             EXPECT_EQ(f->intFrame(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const csb::CsbFrame* frame = onlyFrame(c.property, c.frame);
        // Ends the test at the first case that does not convert; a failure inside a check ends
        // that case alone.
        ASSERT_NE(frame, nullptr);
        c.check(frame);
    }
}

TEST_F(CsbSerializerTest, SheetImagesFollowTheResourceRuleAndListTheirSheets)
{
    // Mixes the three kinds of image source in timeline frames, a sprite and a button. The names
    // differ except for "marked.plist", which is used twice to show what happens to repeats.
    const std::string layout = editorLayout(R"(
        <Animation Duration="5"><Timeline ActionTag="2" Property="FileData">
          <TextureFrame FrameIndex="0"><TextureFile Type="PlistSubImage" Path="red" Plist="frames.plist"/></TextureFrame>
          <TextureFrame FrameIndex="5"><TextureFile Type="MarkedSubImage" Path="blue" Plist="marked.plist"/></TextureFrame>
        </Timeline></Animation>
        <ObjectData Name="Scene" ctype="GameNodeObjectData"><Children>
          <AbstractNodeData Name="s" ctype="SpriteObjectData"><FileData Type="Normal" Path="atlas.png" Plist=""/></AbstractNodeData>
          <AbstractNodeData Name="b" ctype="ButtonObjectData">
            <NormalFileData Type="Default" Path="n.png" Plist=""/>
            <PressedFileData Type="PlistSubImage" Path="p" Plist="button.plist"/>
            <DisabledFileData Type="MarkedSubImage" Path="d" Plist="marked.plist"/>
            <FontResource Type="PlistSubImage" Path="f.ttf" Plist="font.plist"/>
          </AbstractNodeData>
        </Children></ObjectData>)");
    struct Case {
        // Outside simulator mode the list follows the text, timeline sheets first and then the
        // button's, and "marked.plist" appears twice because repeats are kept. In simulator mode a
        // MarkedSubImage counts as a plain file: its type is 0 instead of 1 and its sheet is not
        // listed. A PlistSubImage is type 1 in both modes.
        bool simulator;
        std::vector<std::string> textures;
        int markedType;
    } cases[] = {
        {false, {"frames.plist", "marked.plist", "button.plist", "marked.plist"}, 1},
        {true, {"frames.plist", "button.plist"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.simulator);
        // Must be set before the conversion, which is when the image types are decided.
        serializer->setSimulatorMode(c.simulator);
        const csb::CsbRoot* root = convert(layout);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(texturesOf(root), c.textures) << "the font resource lists nothing";
        const auto* frames = root->action()->timelines()->Get(0)->frames();
        EXPECT_EQ(frames->Get(0)->textureFrame()->textureFile()->resourceType(), 1);
        EXPECT_EQ(frames->Get(1)->textureFrame()->textureFile()->resourceType(), c.markedType);
        // Child 1 is the button; child 0 is the sprite, whose Normal image adds no sheet.
        const auto* button =
            reinterpret_cast<const csb::CsbButtonOptions*>(root->nodeTree()->children()->Get(1)->options()->data());
        EXPECT_EQ(button->disabledData()->resourceType(), c.markedType);
    }
    // Each conversion stands alone: the list starts empty again, and a
    // reader writing into a builder of its own lists nothing.
    serializer->setSimulatorMode(false);
    // The loop above ended in simulator mode with a filled list. This sprite names no image, so
    // any entry found here would be left over from an earlier conversion.
    const csb::CsbRoot* root = convert(editorLayout(R"(<ObjectData ctype="SpriteObjectData"/>)"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(texturesOf(root).empty());
    flatbuffers::FlatBufferBuilder other(256);
    // The serializer compares the builder with its own. For a foreign one it writes nothing, as
    // the size of 0 shows.
    serializer->addTexture(&other, "elsewhere.plist");
    EXPECT_EQ(other.GetSize(), 0u);
}

TEST_F(CsbSerializerTest, ConvertedLayoutsLoadWithEveryNodeKind)
{
    // Again 8 by 8, against the 16 by 16 expected of atlas.png, so the two sprites below can be
    // told apart by size.
    writePlist("frames.plist",
               dict("frames", dict("red", real("x", 0) + real("y", 0) + real("width", 8) + real("height", 8) +
                                              integer("originalWidth", 8) + integer("originalHeight", 8))) +
                   metadata(0));
    // The Position timeline finds "mover" through the action tag 8 and moves it from x 5 to x 35
    // over 30 frames, one unit per frame.
    tree.write("inner.xml", editorLayout(R"(
        <Animation Duration="30" Speed="1.0">
          <Timeline ActionTag="8" Property="Position">
            <PointFrame FrameIndex="0" X="5" Y="6"/><PointFrame FrameIndex="30" X="35" Y="6"/>
          </Timeline></Animation>
        <ObjectData Name="inner" ctype="GameNodeObjectData"><Children>
          <AbstractNodeData Name="mover" ActionTag="8"/></Children></ObjectData>)"));
    // Holds eleven children, one for each node kind under test plus "mystery", whose class has no
    // reader. "self" names this very file, and "nested" names the one written above. Both
    // timelines use the action tag 11 of "plain".
    tree.write("outer.xml", editorLayout(R"(
        <Animation Duration="20" Speed="1.0">
          <Timeline ActionTag="11" Property="Position">
            <PointFrame FrameIndex="0" X="0" Y="0"/><PointFrame FrameIndex="20" X="40" Y="-20"/>
          </Timeline>
          <Timeline ActionTag="11" Property="FrameEvent"><EventFrame FrameIndex="10" Value="half"/></Timeline>
        </Animation>
        <ObjectData Name="Layer" Tag="1" ctype="GameLayerObjectData"><Children>
          <AbstractNodeData Name="plain" Tag="2" ActionTag="11"><Position X="3" Y="4"/></AbstractNodeData>
          <AbstractNodeData Name="single" Tag="3" ctype="SingleNodeObjectData"><Scale ScaleX="2" ScaleY="3"/></AbstractNodeData>
          <AbstractNodeData Name="file" Tag="4" ctype="SpriteObjectData"><FileData Type="Normal" Path="atlas.png"/></AbstractNodeData>
          <AbstractNodeData Name="frame" Tag="5" ctype="SpriteObjectData" CustomClassName="Panel">
            <FileData Type="PlistSubImage" Path="red" Plist="frames.plist"/></AbstractNodeData>
          <AbstractNodeData Name="button" Tag="6" ctype="ButtonObjectData" ButtonText="go"/>
          <AbstractNodeData Name="label" Tag="7" ctype="TextObjectData" LabelText="hello"/>
          <AbstractNodeData Name="panel" Tag="8" ctype="PanelObjectData"><Size X="30" Y="20"/></AbstractNodeData>
          <AbstractNodeData Name="mystery" Tag="9" ctype="GadgetObjectData"/>
          <AbstractNodeData Name="nested" Tag="10" ctype="ProjectNodeObjectData" InnerActionSpeed="2">
            <Position X="7" Y="0"/><FileData Type="Normal" Path="inner.xml"/></AbstractNodeData>
          <AbstractNodeData Name="self" Tag="12" ctype="ProjectNodeObjectData"><FileData Path="outer.xml"/></AbstractNodeData>
          <AbstractNodeData Name="steps" Tag="13" Loop="True" Volume="3" ctype="SimpleAudioObjectData">
            <Position X="9" Y="0"/><FileData Type="Normal" Path="steps.wav"/></AbstractNodeData>
        </Children></ObjectData>)"));

    // Converts the XML and builds the nodes in one call, so the text never becomes a .csb file.
    Node* root = CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator("outer.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "Layer");
    struct Case {
        const char* name;
        std::function<void(Node*)> check;
    } cases[] = {
        {"plain", [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3, 4)); }},
        {"single", [](Node* n) { EXPECT_EQ(n->getScaleY(), 3.0f); }},
        {"file",
         [](Node* n) {
             auto* sprite = dynamic_cast<Sprite*>(n);
             ASSERT_NE(sprite, nullptr);
             EXPECT_EQ(sprite->getContentSize(), Size(16, 16));
         }},
        {"frame",
         [](Node* n) {
             auto* sprite = dynamic_cast<Sprite*>(n);
             // The text gives this sprite the custom class "Panel". If that name were followed,
             // the cast would give null.
             ASSERT_NE(sprite, nullptr) << "custom class names are not read here";
             EXPECT_EQ(sprite->getContentSize(), Size(8, 8)) << "the root's sheet list was loaded first";
         }},
        {"button",
         [](Node* n) {
             auto* button = dynamic_cast<ui::Button*>(n);
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->getTitleText(), "go");
         }},
        {"label",
         [](Node* n) {
             auto* text = dynamic_cast<ui::Text*>(n);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->getString(), "hello");
         }},
        {"panel",
         [](Node* n) {
             ASSERT_NE(dynamic_cast<ui::Layout*>(n), nullptr);
             EXPECT_EQ(n->getContentSize(), Size(30, 20));
         }},
        {"nested",
         [](Node* n) {
             EXPECT_EQ(n->getPosition().x, 7.0f);
             // The nested timeline carries the tag of its project node, which is 10 in the text.
             auto* action = dynamic_cast<ActionTimeline*>(n->getActionByTag(10));
             ASSERT_NE(action, nullptr) << "the nested editor layout runs its own timeline";
             EXPECT_FLOAT_EQ(action->getTimeSpeed(), 2.0f);
             action->gotoFrameAndPause(15);
             ASSERT_NE(n->getChildByName("mover"), nullptr);
             // 15 frames after the start at x 5, moving one unit per frame: 20.
             EXPECT_FLOAT_EQ(n->getChildByName("mover")->getPosition().x, 20.0f);
         }},
        {"self",
         [](Node* n) {
             // The node itself is kept, so its siblings and the child count are not disturbed;
             // only the nested content is missing.
             EXPECT_TRUE(n->getChildren().empty()) << "a layout nesting itself stays an empty node";
             EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
         }},
        {"steps",
         [](Node* n) {
             EXPECT_EQ(n->getPosition().x, 9.0f);
             // The component is looked up by the name that PlayableFrame defines, so the test
             // fails if the reader attaches the sound under another one.
             auto* audio = dynamic_cast<::studio::ComAudio*>(
                 n->getComponent(::studio::timeline::PlayableFrame::PLAYABLE_EXTENTION));
             ASSERT_NE(audio, nullptr) << "the holder carries its sound for the timeline's playable frames";
             // Compares the characters and not the pointers, as getFile() returns a C string.
             EXPECT_STREQ(audio->getFile(), "steps.wav");
             EXPECT_TRUE(audio->isLoop());
         }},
    };
    // Ten of the eleven children are left. The checks below find them by name, so this count is
    // what would reveal an extra one.
    ASSERT_EQ(root->getChildren().size(), std::size(cases)) << "the unknown class is left out";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = root->getChildByName(c.name);
        ASSERT_NE(node, nullptr);
        c.check(node);
    }
    EXPECT_TRUE(loggedLine("Gadget"));
    EXPECT_TRUE(loggedLine("contains itself"));

    // The timeline of the same file, converted again: never cached.
    ActionTimeline* action = ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator("outer.xml");
    ASSERT_NE(action, nullptr);
    // The first action is still in use when the second is made, so two different addresses do mean
    // two objects.
    EXPECT_NE(action, ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator("outer.xml"));
    std::vector<int> events;
    // Records the frame at which the event arrives and not merely that it did. The lambda refers
    // to the local list and to the action, so both must last until the stepping is over.
    action->setFrameEventCallFunc([&events, action](::studio::timeline::Frame* frame) {
        if (static_cast<::studio::timeline::EventFrame*>(frame)->getEvent() == "half")
            events.push_back(action->getCurrentFrame());
    });
    // The action is given its target before it starts to play. From then on the test moves it by
    // hand with step(), without the director's clock.
    root->runAction(action);
    action->gotoFrameAndPlay(0, false);
    Node* plain = root->getChildByName("plain");
    for (int i = 0; i < 5; ++i)
        action->step(kFrameStep);
    // Frame 5 of 20 is a quarter of the way from (0, 0) to (40, -20), which gives (10, -5). The
    // node's own position (3, 4) is replaced by the timeline. The event sits at frame 10 and has
    // not come yet.
    EXPECT_FLOAT_EQ(plain->getPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(plain->getPosition().y, -5.0f);
    EXPECT_TRUE(events.empty());
    for (int i = 0; i < 5; ++i)
        action->step(kFrameStep);
    // Ten steps in all reach frame 10: the event arrives once, on its own frame, and x is 40 * 10
    // / 20 = 20.
    EXPECT_EQ(events, std::vector<int>({10}));
    EXPECT_FLOAT_EQ(plain->getPosition().x, 20.0f);
}

TEST_F(CsbSerializerTest, AudioObjectsAreWrittenAsSoundOptions)
{
    // Calls the serializer directly and not through convert(), because the builder is needed again
    // below for a second verifier.
    flatbuffers::FlatBufferBuilder* builder = serializer->convertXmlText(editorLayout(R"(
        <ObjectData Name="Layer" ctype="GameLayerObjectData"><Children>
          <AbstractNodeData Name="steps" Loop="True" Volume="3" ctype="SimpleAudioObjectData"><FileData Type="Normal" Path="steps.wav"/></AbstractNodeData>
        </Children></ObjectData>)"),
                                                                         "audio.xml");
    ASSERT_NE(builder, nullptr);
    const csb::CsbNodeTree* holder = csb::GetCsbRoot(builder->GetBufferPointer())->nodeTree()->children()->Get(0);
    EXPECT_EQ(holder->classname()->str(), "SimpleAudio");
    const auto* table = reinterpret_cast<const flatbuffers::Table*>(holder->options()->data());
    ASSERT_NE(table, nullptr);
    flatbuffers::Verifier verifier(builder->GetBufferPointer(), builder->GetSize());
    // Checking the root does not show that the options are really a sound table. The reader's own
    // check does, and it has to pass before the cast on the next line can be relied on.
    ASSERT_TRUE(::studio::ComAudioReader::getInstance()->verifyOptionsTable(verifier, table));
    const auto* options = reinterpret_cast<const csb::CsbComAudioOptions*>(table);
    ASSERT_NE(options->name(), nullptr);
    EXPECT_EQ(options->name()->str(), "steps");
    EXPECT_TRUE(options->loop());
    EXPECT_EQ(options->volume(), 3);
    ASSERT_NE(options->fileNameData(), nullptr);
    ASSERT_NE(options->fileNameData()->path(), nullptr);
    EXPECT_EQ(options->fileNameData()->path()->str(), "steps.wav");
    // A Normal file has the resource type 0, as opposed to 1 for an image from a sheet.
    EXPECT_EQ(options->fileNameData()->resourceType(), 0);
    // The sound options hold the common node options as a table of their own, so the name is
    // written in both places.
    ASSERT_NE(options->nodeOptions(), nullptr);
    EXPECT_EQ(options->nodeOptions()->name()->str(), "steps") << "the holder node keeps its common properties";
}

TEST_F(CsbSerializerTest, TextsWithoutLayoutContentAreRefused)
{
    // Each text fails at a different stage: nothing to parse, not XML, an element left open, or
    // XML in which no usable Content is found. A Content element without children is not enough.
    struct Case {
        const char* xml;
        const char* logged;
    } cases[] = {
        {"", "empty"},
        {"plain words", "not a well-formed XML document"},
        {"<GameFile><Content><ObjectData>", "not a well-formed XML document"},
        {"<GameFile/>", "no layout content"},
        {R"(<GameFile><Content ctype="GameProjectContent"/></GameFile>)", "no layout content"},
        // The walk goes down and along, never back up.
        {"<GameFile><A><B/></A><Content/></GameFile>", "no layout content"},
    };
    // The walk enters the first child where there is one and otherwise moves to the next sibling.
    // In the last case it goes from A down to B and ends there, so the Content beside A is not
    // reached. In the text after the loop, Content is beside B and is found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Several cases expect the same message, so a line left from the case before could satisfy
        // the check.
        logCapture->clear();
        EXPECT_EQ(serializer->convertXmlText(c.xml, "bad.xml"), nullptr);
        EXPECT_TRUE(loggedLine(c.logged));
    }
    // A content element found deeper on the walk converts.
    EXPECT_NE(convert("<GameFile><A><B/><Content/></A></GameFile>"), nullptr);

    logCapture->clear();
    // The node and the timeline entry both give null for an absent file; the log is then searched
    // for its name.
    EXPECT_EQ(CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator("missing.xml"), nullptr);
    EXPECT_EQ(ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator("missing.xml"), nullptr);
    EXPECT_TRUE(loggedLine("missing.xml"));
    // Here the file exists but its elements are never closed, so it is the conversion that fails
    // and not the reading.
    tree.write("broken.xml", "<GameFile><Content>");
    EXPECT_EQ(CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator("broken.xml"), nullptr);
}

} // namespace
} // namespace e2d

// What the JSON layout road hands on: the file's timeline plays its keys on
// the loaded tree (positions and frame events at a fixed step), and widget
// records go through the UI reader's builder with the layout's folder and,
// for custom classes, the UI reader's custom-property parse maps.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/EventFrame.h"
#include "ui/core/Widget.h"
#include "ui/widgets/ImageView.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace e2d {
namespace {

using ::studio::GUIReader;
using ::studio::timeline::ActionTimeline;
using ::studio::timeline::EventFrame;
using ::studio::timeline::Frame;
using test::studio::LayoutSpec;
using test::studio::NodeSpec;

// A little over one frame: a step of exactly one frame may, by rounding, be
// held back a frame and the next step then passes two.
constexpr float kHandOffStep = 1.01f / 60.0f;

class HandOffWidget : public ui::Widget {
public:
    static Ref* createInstance()
    {
        auto* widget = new HandOffWidget();
        if (!widget->init()) {
            delete widget;
            return nullptr;
        }
        widget->autorelease();
        return widget;
    }
};

// Receives the custom properties through the parse maps.
class HandOffProperties : public Ref {
public:
    void apply(const std::string& className, Ref* widget, const rapidjson::Value& custom)
    {
        classes.push_back(className);
        targets.push_back(widget);
        powers.push_back(
            custom.IsObject() && custom.HasMember("power") && custom["power"].IsInt() ? custom["power"].GetInt() : -1);
    }
    std::vector<std::string> classes;
    std::vector<Ref*> targets;
    std::vector<int> powers;
};

class JsonLayoutHandOffTest : public test::StudioFixture {
protected:
    void TearDown() override
    {
        GUIReader::destroyInstance();
        StudioFixture::TearDown();
    }
};

TEST_F(JsonLayoutHandOffTest, TheFilesTimelinePlaysPositionsAndEventsAtAFixedStep)
{
    NodeSpec mover;
    mover.actionTag = 7;
    mover.tag = 70;
    NodeSpec root;
    root.actionTag = 1;
    root.children = {mover};
    test::studio::FrameSpec hit = test::studio::key(5);
    hit.text = "hit";
    test::studio::FrameSpec done = test::studio::key(10);
    done.text = "done";
    LayoutSpec layout;
    layout.root = root;
    layout.duration = 10;
    layout.speed = 1.0f;
    layout.timelines = {{"Position", 7, {test::studio::key(0, 0, 0), test::studio::key(10, 100, 50)}},
                        {"FrameEvent", 7, {hit, done}}};
    tree.write("scenes/timed.json", test::studio::buildJsonLayout(layout));

    Node* node = CSLoader::createNode("scenes/timed.json");
    ASSERT_NE(node, nullptr);
    Node* animated = node->getChildByTag(70);
    ASSERT_NE(animated, nullptr);
    ActionTimeline* action = CSLoader::createTimeline("scenes/timed.json");
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->getTimelines().size(), 2u);
    std::vector<std::string> events;
    action->setFrameEventCallFunc(
        [&events](Frame* frame) { events.push_back(static_cast<EventFrame*>(frame)->getEvent()); });
    node->runAction(action);
    action->gotoFrameAndPlay(0, false);

    struct Step {
        int frame;
        Vec2 position;
        std::vector<std::string> events;
    };
    const Step steps[] = {
        {0, Vec2(0, 0), {}},
        {4, Vec2(40, 20), {}},
        {5, Vec2(50, 25), {"hit"}},
        {10, Vec2(100, 50), {"hit", "done"}},
    };
    int at = 0;
    for (const Step& s : steps) {
        for (; at < s.frame; ++at)
            action->step(kHandOffStep);
        SCOPED_TRACE(testing::Message() << "frame " << s.frame);
        EXPECT_EQ(action->getCurrentFrame(), s.frame);
        EXPECT_NEAR(animated->getPositionX(), s.position.x, 1e-3f);
        EXPECT_NEAR(animated->getPositionY(), s.position.y, 1e-3f);
        EXPECT_EQ(events, s.events);
    }
    node->stopAllActions();
}

TEST_F(JsonLayoutHandOffTest, WidgetRecordsGetTheLayoutsFolderAndCustomProperties)
{
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo("HandOffWidget", &HandOffWidget::createInstance));
    GUIReader* reader = GUIReader::getInstance();
    HandOffProperties properties;
    reader->getParseObjectMap()["HandOffWidget"] = &properties;
    reader->getParseCallBackMap()["HandOffWidget"] = static_cast<GUIReader::ParseCallback>(&HandOffProperties::apply);

    // The image is named relative to the layout's own folder.
    writeImage("screens/pic.png", atlasPixels());
    const std::string layout = R"({"nodeTree":{"classname":"Node","options":{"visible":true},"children":[
        {"classname":"ImageView","options":{"classname":"ImageView","tag":1,"visible":true,
            "fileNameData":{"path":"pic.png","resourceType":0}}},
        {"classname":"Widget","options":{"classname":"HandOffWidget","tag":2,"visible":true,"x":3,
            "customProperty":"{\"power\":7}"}},
        {"classname":"Widget","options":{"classname":"HandOffWidget","tag":3,"customProperty":"{power"}}]}})";
    tree.write("screens/menu.json", layout);
    reader->setFilePath("elsewhere/");

    Node* node = CSLoader::createNode("screens/menu.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(reader->getFilePath(), "screens/");
    auto* image = dynamic_cast<ui::ImageView*>(node->getChildByTag(1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(16, 16));

    auto* custom = dynamic_cast<HandOffWidget*>(node->getChildByTag(2));
    ASSERT_NE(custom, nullptr);
    // The plain widget reader read the common options.
    EXPECT_FLOAT_EQ(custom->getPositionX(), 3.0f);
    EXPECT_EQ(properties.classes, std::vector<std::string>({"HandOffWidget", "HandOffWidget"}));
    EXPECT_EQ(properties.targets, std::vector<Ref*>({custom, node->getChildByTag(3)}));
    // Custom properties that are no JSON reach the callback as null, logged.
    EXPECT_EQ(properties.powers, std::vector<int>({7, -1}));
    EXPECT_TRUE(loggedLine("custom properties of a 'HandOffWidget' widget are not JSON"));

    // Without recording, the UI reader's folder is cleared too.
    CSLoader::getInstance()->setRecordJsonPath(false);
    properties.classes.clear();
    ASSERT_NE(CSLoader::createNode("screens/menu.json"), nullptr);
    EXPECT_EQ(reader->getFilePath(), "");
    EXPECT_EQ(properties.classes.size(), 2u);
    reader->getParseObjectMap().erase("HandOffWidget");
    reader->getParseCallBackMap().erase("HandOffWidget");
}

} // namespace
} // namespace e2d

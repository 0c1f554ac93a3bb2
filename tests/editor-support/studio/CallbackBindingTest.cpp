// Widget callbacks bind to the nearest enclosing node that supplies them.
// Two readers of this test stand in for a handler node class and a widget
// class (their options are the common node table).
#include "editor-support/studio/StudioFixture.h"

#include "base/ObjectFactory.h"
#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/WidgetCallBackHandlerProtocol.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "ui/core/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d {
namespace {

// Small layouts are written to .csb files, loaded through CSLoader, and the test checks which
// handler was asked for each widget's callback. TestReader makes both node kinds from the records
// and gives each widget its callback type and name. While a layout loads, HandlerNode appends
// every lookup it receives to this shared log, so the log's content and order show who was asked
// and when. The log outlives a test, so the fixture empties it in SetUp. The second test skips
// layouts and calls bindCallback directly.
std::vector<std::string> g_asked; // "<handler name>:<type>:<callback name>"

class HandlerNode : public Node, public ::studio::WidgetCallBackHandlerProtocol {
public:
    static HandlerNode* create()
    {
        // The autorelease pool is the only owner on return; a caller that needs the node beyond
        // the next pool clear must retain it.
        auto* node = new HandlerNode();
        node->autorelease();
        return node;
    }
    ui::Widget::ccWidgetClickCallback locateClickCallback(const std::string& name) override
    {
        // Logged before the name is judged, so a lookup that ends in a refusal is recorded too.
        g_asked.push_back(getName() + ":Click:" + name);
        // rfind with position 0 is a prefix test: "onOk" matches at 0 and gets a callback, while
        // "cancel" gives npos and gets null, which bindCallback reports as false.
        return name.rfind("on", 0) == 0 ? ui::Widget::ccWidgetClickCallback([](Ref*) {}) : nullptr;
    }
    ui::Widget::ccWidgetTouchCallback locateTouchCallback(const std::string& name) override
    {
        g_asked.push_back(getName() + ":Touch:" + name);
        // Touch lookups succeed for any name, unlike click lookups.
        return [](Ref*, ui::Widget::TouchEventType) {};
    }
};

// Makes a node of the given kind from the common node table.
template <class Kind> class TestReader : public Ref, public ::studio::NodeReaderProtocol {
public:
    static Ref* createInstance()
    {
        // Each Kind instantiates its own template and so has its own static reader, which lives
        // until the program ends.
        static TestReader reader;
        return &reader;
    }
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* element,
                                                              flatbuffers::FlatBufferBuilder* builder) override
    {
        return ::studio::NodeReader::getInstance()->buildOptionsTable(element, builder);
    }
    void applyOptionsTable(Node* node, const flatbuffers::Table* options) override
    {
        ::studio::NodeReader::getInstance()->applyOptionsTable(node, options);
    }
    Node* createNodeFromTable(const flatbuffers::Table* options) override
    {
        Kind* node = Kind::create();
        // The options must be applied first, since the node's name comes from them and is read
        // just below.
        applyOptionsTable(node, options);
        if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
            // The callback comes from the name: "Click:onOk" and so on.
            const std::string name = widget->getName();
            // "Click:onOk" splits at 5 into type "Click" and name "onOk"; "Event:" gives type
            // "Event" and an empty name. Without a colon the whole name becomes the type and the
            // callback name is empty.
            const std::size_t colon = name.find(':');
            widget->setCallbackType(name.substr(0, colon));
            widget->setCallbackName(colon == std::string::npos ? "" : name.substr(colon + 1));
        }
        return node;
    }
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override
    {
        return ::studio::NodeReader::getInstance()->verifyOptionsTable(verifier, options);
    }
};

// Registered during static initialisation, before any test runs. Records name the class without
// the suffix: "TestHandler" there goes with "TestHandlerReader" here.
const ObjectFactory::TInfo handlerReader("TestHandlerReader", &TestReader<HandlerNode>::createInstance);
const ObjectFactory::TInfo widgetReader("TestWidgetReader", &TestReader<ui::Widget>::createInstance);

class CallbackBindingTest : public test::StudioFixture {
protected:
    void SetUp() override
    {
        test::StudioFixture::SetUp();
        g_asked.clear();
    }
};

test::studio::NodeSpec record(const std::string& className, const std::string& name,
                              std::vector<test::studio::NodeSpec> children = {})
{
    test::studio::NodeSpec n;
    n.className = className;
    n.name = name;
    n.children = std::move(children);
    return n;
}

TEST_F(CallbackBindingTest, WidgetsBindToTheNearestHandler)
{
    test::studio::LayoutSpec layout;
    // "Click:onBack" comes after the inner handler's subtree on purpose: it must go back to
    // "outer", which fails if the loader does not restore the previous handler on leaving "inner".
    layout.root = record("TestHandler", "outer",
                         {record("TestWidget", "Click:onOk"),
                          record("TestHandler", "inner", {record("TestWidget", "Touch:onDrag")}),
                          record("TestWidget", "Click:onBack"), record("TestWidget", "Event:")});
    tree.write("handlers.csb", test::studio::buildCsb(layout));
    Node* node = CSLoader::createNode("handlers.csb");
    ASSERT_NE(dynamic_cast<HandlerNode*>(node), nullptr);
    // The inner handler took over its own subtree only; a widget without a
    // callback name asks nobody.
    EXPECT_EQ(g_asked, std::vector<std::string>({"outer:Click:onOk", "inner:Touch:onDrag", "outer:Click:onBack"}));

    // A second load starts again from no handler.
    g_asked.clear();
    test::studio::LayoutSpec plain;
    plain.root = record("Node", "", {record("TestWidget", "Click:onOk")});
    tree.write("plain.csb", test::studio::buildCsb(plain));
    ASSERT_NE(CSLoader::createNode("plain.csb"), nullptr);
    // Had "outer" from the first load been remembered, the log would now hold "outer:Click:onOk".
    EXPECT_TRUE(g_asked.empty());
}

TEST_F(CallbackBindingTest, BindCallbackByType)
{
    HandlerNode* handler = HandlerNode::create();
    handler->setName("h");
    ui::Widget* widget = ui::Widget::create();
    CSLoader* loader = CSLoader::getInstance();
    // The refusals cover a name the handler turns down, a type HandlerNode has no lookup for, a
    // type in the wrong case, an empty name, no handler, and a node that is not a handler.
    struct Case {
        const char* name;
        const char* type;
        Node* handler;
        bool bound;
    } cases[] = {
        {"onOk", "Click", handler, true},  {"cancel", "Click", handler, false}, {"onDrag", "Touch", handler, true},
        {"onOk", "Event", handler, false}, {"onOk", "click", handler, false},   {"", "Click", handler, false},
        {"onOk", "Click", nullptr, false}, {"onOk", "Click", widget, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loader->bindCallback(c.name, c.type, widget, c.handler), c.bound) << c.name << " " << c.type;
}

} // namespace
} // namespace e2d

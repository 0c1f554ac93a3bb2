// Widget tree look-ups, UTF-8 substrings and cap-inset clamping.

#include "ui/UIFixture.h"

#include "ui/core/Helper.h"

namespace e2d {
namespace {

using ui::Helper;
using ui::Widget;

// Checks static look-up, string and geometry helpers against literal results. Widget trees are
// built by hand and searched from their root, while strings and rectangles go straight in and out.
// Only the bounding-box test calls runScene first, since it adds its node to the shared scene.
class HelperTest : public test::UIFixture {};

TEST_F(HelperTest, SeeksDepthFirstThroughWidgetsOnly)
{
    Widget* root = Widget::create();
    root->setTag(1);
    Widget* first = Widget::create();
    first->setTag(2);
    first->setName("twin");
    Widget* deep = Widget::create();
    deep->setTag(3);
    deep->setName("deep");
    deep->setActionTag(30);
    first->addChild(deep);
    Widget* second = Widget::create();
    second->setTag(3);
    second->setName("twin");
    Node* plain = Node::create();
    Widget* hidden = Widget::create();
    hidden->setTag(4);
    plain->addChild(hidden);
    root->addChild(first);
    root->addChild(second);
    // The widget with tag 4 hangs below a plain Node, so the search stops at that node and gives
    // null.
    root->addChild(plain);

    EXPECT_EQ(Helper::seekWidgetByTag(root, 1), root);
    EXPECT_EQ(Helper::seekWidgetByTag(root, 3), deep) << "pre-order: the first child's subtree first";
    EXPECT_EQ(Helper::seekWidgetByTag(root, 4), nullptr) << "nodes that are not widgets are not searched";
    EXPECT_EQ(Helper::seekWidgetByName(root, "twin"), first);
    EXPECT_EQ(Helper::seekActionWidgetByActionTag(root, 30), deep);
    EXPECT_EQ(Helper::seekWidgetByTag(nullptr, 1), nullptr);
}

TEST_F(HelperTest, Utf8Substrings)
{
    // Seven three-byte characters.
    const std::string text = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD\xE4\xB8\x83";
    struct Case {
        std::size_t start;
        std::size_t length;
        std::string expected;
    };
    // Start and length count characters, not bytes: {2, 3} skips 6 bytes and takes 9. A length
    // past the end gives what is left; a start at or past the end gives an empty string.
    const Case cases[] = {
        {2, 3, text.substr(6, 9)}, {7, 1, ""}, {5, 10, text.substr(15)}, {8, 1, ""}, {0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Helper::getSubStringOfUTF8String(text, c.start, c.length), c.expected) << c.start;
    EXPECT_EQ(Helper::getSubStringOfUTF8String("\xFF\xFE", 0, 1), "");
}

TEST_F(HelperTest, CapInsetsThatDoNotFitAreClamped)
{
    // 80 is wider than 60, so x becomes 60 / 2 = 30 and the width 1; the y axis fits and keeps 10
    // and 20.
    const Rect r = Helper::restrictCapInsetRect(Rect(10, 10, 80, 20), Size(60, 40));
    EXPECT_TRUE(r.equals(Rect(30, 10, 1, 20)));
    EXPECT_TRUE(Helper::restrictCapInsetRect(Rect(1, 2, 80, 90), Size(0, 0)).equals(Rect(0, 0, 0, 0)));
    EXPECT_TRUE(Helper::restrictCapInsetRect(Rect(1, 2, 3, 4), Size(10, 10)).equals(Rect(1, 2, 3, 4)));
}

TEST_F(HelperTest, BoundingBoxOnScreenHasItsOriginTopLeft)
{
    runScene();
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setPosition(Vec2(10, 30));
    scene->addChild(node);
    // The node's top edge is 30 + 20 = 50 above the bottom, which in a window 256 high is y = 206
    // from the top.
    const Rect r = Helper::convertBoundingBoxToScreen(node);
    EXPECT_TRUE(r.equals(Rect(10, 256 - 50, 40, 20))) << r.origin.x << " " << r.origin.y;
}

} // namespace
} // namespace e2d

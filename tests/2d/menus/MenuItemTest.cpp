// Menu item kinds: the label zoom and disabled colour, sprite images per
// state, images from files, toggles and the font defaults.

#include "2d/core/DirectorFixture.h"

#include "2d/menus/MenuItemAtlasFont.h"
#include "2d/menus/MenuItemFont.h"
#include "2d/menus/MenuItemImage.h"
#include "2d/menus/MenuItemLabel.h"
#include "2d/menus/MenuItemSprite.h"
#include "2d/menus/MenuItemToggle.h"
#include "2d/text/Label.h"
#include "fixtures/ImageFixtures.h"
#include "platform/FileUtils.h"
#include "support/TempTree.h"

#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

// The fixture adds two sources of test images to the director set-up: plain nodes of a chosen size
// for label and sprite items, and real files on disk for the items that load by name. Expected
// sizes therefore follow from numbers in the test itself.
class MenuItemTest : public test::DirectorFixture {
protected:
    static Node* sized(float w, float h)
    {
        Node* node = Node::create();
        node->setContentSize(Size(w, h));
        return node;
    }

    // An opaque image file of the given size under the temporary folder.
    std::string writeImage(const std::string& name, int width, int height)
    {
        fixtures::Pixels p;
        p.width = width;
        p.height = height;
        p.channels = 4;
        // The cast comes first so that the product is computed in std::size_t instead of int. A 16
        // x 8 image needs 512 bytes, four for each pixel.
        p.data.assign(static_cast<std::size_t>(width) * height * 4, 255);
        const fixtures::Bytes bytes = fixtures::png(p);
        // Building the string from a pair of iterators keeps zero bytes in the encoded data; a C
        // string would end at the first one.
        tree.write(name, std::string(bytes.begin(), bytes.end()));
        return tree.path(name);
    }

    // Paths can be asked for without writing the file, which is how the tests name an image that
    // does not exist.
    test::TempTree tree;
};

TEST_F(MenuItemTest, LabelItemsZoomFromTheirRestingScaleAndGreyOutWhenDisabled)
{
    Node* label = sized(30, 12);
    MenuItemLabel* item = MenuItemLabel::create(label);
    EXPECT_EQ(item->getContentSize(), Size(30, 12));
    EXPECT_EQ(label->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // A resting scale other than 1 shows that the zoom is relative: 2.0 x 1.2 gives the 2.4
    // expected below, where a fixed target of 1.2 would fail.
    item->setScale(2.0f);
    item->selected();
    item->selected(); // a second selection must not compound the zoom
    Action* zoom = item->getActionByTag(MenuItemLabel::kZoomActionTag);
    ASSERT_NE(zoom, nullptr);
    // The step of zero time gets the action going, and the full second after it carries the zoom
    // to its end, so no frames have to run.
    zoom->step(0.0f);
    zoom->step(1.0f);
    EXPECT_FLOAT_EQ(item->getScale(), 2.4f);

    item->activate(); // stops the zoom and snaps back
    EXPECT_FLOAT_EQ(item->getScale(), 2.0f);
    EXPECT_EQ(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);

    // The colour is changed from its default first, so the last check proves that the item brings
    // back the colour it had, not a fixed one.
    item->setColor(Color3B(255, 0, 0));
    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(255, 0, 0));

    // Replacing the label removes the old one.
    Node* other = sized(50, 20);
    item->setLabel(other);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(50, 20));
}

TEST_F(MenuItemTest, SpriteItemsShowOneImagePerState)
{
    struct Case {
        const char* name;
        bool withSelected;
        bool withDisabled;
        std::function<void(MenuItemSprite*)> act;
        // An entry for an image the case leaves out is never read, because the checks below test
        // the pointer first.
        std::vector<bool> visible; // normal, selected, disabled
    };
    // The two cases without an image pin the fallback: when the image for a state is missing, the
    // normal one stays visible, so the item does not vanish.
    const std::vector<Case> cases = {
        {"at rest", true, true, [](MenuItemSprite*) {}, {true, false, false}},
        {"selected", true, true, [](MenuItemSprite* i) { i->selected(); }, {false, true, false}},
        {"selected without a selected image",
         false,
         true,
         [](MenuItemSprite* i) { i->selected(); },
         {true, false, false}},
        {"disabled", true, true, [](MenuItemSprite* i) { i->setEnabled(false); }, {false, false, true}},
        {"disabled without a disabled image",
         true,
         false,
         [](MenuItemSprite* i) { i->setEnabled(false); },
         {true, false, false}},
        {"unselected again",
         true,
         true,
         [](MenuItemSprite* i) {
             // Both calls are needed, since an item that was never selected would pass this case
             // without unselected() doing anything.
             i->selected();
             i->unselected();
         },
         {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* normal = sized(20, 10);
        Node* selected = c.withSelected ? sized(20, 10) : nullptr;
        Node* disabled = c.withDisabled ? sized(20, 10) : nullptr;
        MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled);
        EXPECT_EQ(item->getContentSize(), Size(20, 10));
        c.act(item);
        EXPECT_EQ(normal->isVisible(), c.visible[0]);
        if (selected) {
            EXPECT_EQ(selected->isVisible(), c.visible[1]);
        }
        if (disabled) {
            EXPECT_EQ(disabled->isVisible(), c.visible[2]);
        }
    }

    // The normal image never doubles as another one, and repeating a
    // setter with the image it holds keeps it.
    Node* normal = sized(20, 10);
    Node* selected = sized(20, 10);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected);
    // The refused call leaves the earlier selected image in place; it does not clear it.
    item->setSelectedImage(normal);
    EXPECT_EQ(item->getSelectedImage(), selected);
    item->setSelectedImage(selected);
    // A setter that removed the old image and then skipped the equal new one would leave the node
    // without a parent, while adding it twice would break the child count of two.
    EXPECT_EQ(selected->getParent(), item);
    EXPECT_EQ(item->getChildrenCount(), 2u);
}

TEST_F(MenuItemTest, ImageItemsLoadTheirFilesAndSkipEmptyNames)
{
    const std::string normal = writeImage("normal.png", 16, 8);
    const std::string pressed = writeImage("pressed.png", 16, 8);
    MenuItemImage* item = MenuItemImage::create(normal, pressed);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->getNormalImage(), nullptr);
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(16, 8));

    MenuItemImage* empty = MenuItemImage::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getNormalImage(), nullptr);
    EXPECT_TRUE(empty->isEnabled());

    // A file that cannot be loaded still yields an item, just without that image. The atlas font
    // item differs: its create() returns null for a missing file.
    MenuItemImage* missing = MenuItemImage::create(tree.path("absent.png"), "");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getNormalImage(), nullptr);
}

TEST_F(MenuItemTest, TogglesCycleThroughTheirSubItems)
{
    MenuItemToggle* toggle = MenuItemToggle::create();
    // No sub-items yet: nothing is selected and selection does nothing.
    EXPECT_EQ(toggle->getSelectedIndex(), MenuItemToggle::kNoSelection);
    EXPECT_EQ(toggle->getSelectedItem(), nullptr);
    toggle->selected();
    // Index 0 is already out of range while the list is empty, so it is refused like any other
    // index past the end.
    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getSelectedIndex(), MenuItemToggle::kNoSelection);

    std::vector<MenuItemLabel*> subs;
    // The widths differ so that the toggle's content size tells which sub-item it shows.
    for (float w : {10.0f, 20.0f, 30.0f}) {
        subs.push_back(MenuItemLabel::create(sized(w, 5)));
        toggle->addSubItem(subs.back());
    }
    std::vector<std::uint32_t> seen;
    // The callback reads the index back from the toggle, so what it records also proves the order:
    // the toggle moves on first and calls back afterwards.
    toggle->setCallback([&](Ref*) { seen.push_back(toggle->getSelectedIndex()); });
    // Setting the index directly runs no callback, which is why the list checked below holds just
    // the three activations.
    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getSelectedItem(), subs[0]);
    EXPECT_EQ(toggle->getContentSize(), Size(10, 5));
    // The shown sub-item sits at the centre of the toggle, half of 10 x 5.
    EXPECT_EQ(subs[0]->getPosition(), Vec2(5, 2.5f));

    for (int i = 0; i < 3; ++i)
        toggle->activate();
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 0}));
    // A sub-item that is not shown is detached from the toggle but stays in its list, so
    // setEnabled() below still reaches it.
    EXPECT_EQ(subs[1]->getParent(), nullptr);
    EXPECT_EQ(subs[0]->getParent(), toggle);

    // The index is not wrapped round: 7 modulo 3 would have selected sub-item 1.
    toggle->setSelectedIndex(7); // past the list: refused
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);

    toggle->setEnabled(false);
    for (MenuItemLabel* sub : subs)
        EXPECT_FALSE(sub->isEnabled());
    toggle->activate(); // disabled: nothing changes, no callback
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(MenuItemTest, FontDefaultsApplyToItemsMadeAfterwards)
{
    MenuItemFont* before = MenuItemFont::create("Play");
    EXPECT_EQ(before->getFontSizeObj(), 32);
    EXPECT_EQ(before->getFontNameObj(), "Marker Felt");
    ASSERT_NE(dynamic_cast<Label*>(before->getLabel()), nullptr);
    EXPECT_EQ(before->getString(), "Play");

    MenuItemFont::setFontSize(48);
    MenuItemFont* after = MenuItemFont::create("Play");
    // The size is shared by the whole class, so it is put back as soon as the item is made;
    // otherwise later tests in this process would start from 48.
    MenuItemFont::setFontSize(MenuItemFont::kDefaultFontSize);
    EXPECT_EQ(after->getFontSizeObj(), 48);
    EXPECT_EQ(before->getFontSizeObj(), 32);
    EXPECT_GT(after->getContentSize().height, before->getContentSize().height);

    // The setter for one item has to rebuild its label, as the same text at the same size must
    // then measure the same.
    before->setFontSizeObj(48);
    EXPECT_EQ(before->getContentSize(), after->getContentSize());
}

TEST_F(MenuItemTest, TheDefaultFontIsAStandInUntilSomeoneNamesOne)
{
    // A stand-in that is not installed falls back without a log line; a
    // named one is told. The class-wide name stays named for the rest of
    // this process, so the default is looked at first.
    auto given = [](MenuItemFont* item) {
        // The cast gives null when the label is some other kind of node, and the helper then
        // answers false.
        auto* label = dynamic_cast<Label*>(item->getLabel());
        return label && label->isSystemFontGiven();
    };
    MenuItemFont* standIn = MenuItemFont::create("Play");
    EXPECT_FALSE(given(standIn));
    MenuItemFont* itemNamed = MenuItemFont::create("Play");
    itemNamed->setFontNameObj("Some Menu Font");
    EXPECT_TRUE(given(itemNamed));
    EXPECT_FALSE(given(MenuItemFont::create("Play"))) << "one item's font is not the class's";

    // The name passed is the default itself, so the call, not a different string, is what makes
    // the font count as named.
    MenuItemFont::setFontName(MenuItemFont::kDefaultFontName);
    EXPECT_TRUE(given(MenuItemFont::create("Play"))) << "the same name, now named";
    EXPECT_FALSE(given(standIn)) << "an item made before keeps its stand-in";
}

TEST_F(MenuItemTest, AtlasFontItemsShowACharacterMap)
{
    const std::string chars = writeImage("digits.png", 80, 16); // ten 8 x 16 cells
    // Cells are 8 wide and 16 high and the map starts at '0'. Three characters make 3 x 8 = 24
    // points, five make 40.
    MenuItemAtlasFont* item = MenuItemAtlasFont::create("123", chars, 8, 16, '0');
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(24, 16));
    item->setString("12345");
    EXPECT_EQ(item->getContentSize(), Size(40, 16));
    EXPECT_EQ(MenuItemAtlasFont::create("1", tree.path("absent.png"), 8, 16, '0'), nullptr);
}

} // namespace
} // namespace e2d

// The widget readers on the older binary documents: each reader's own keys
// in a generated document's options node, applied to a fresh widget of the
// reader's class. Values are texts; booleans are true only for "1".
#include "editor-support/studio/StudioFixture.h"

#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/reader/ButtonReader.h"
#include "editor-support/studio/reader/ImageViewReader.h"
#include "editor-support/studio/reader/LayoutReader.h"
#include "editor-support/studio/reader/ListViewReader.h"
#include "editor-support/studio/reader/LoadingBarReader.h"
#include "editor-support/studio/reader/ScrollViewReader.h"
#include "editor-support/studio/reader/SliderReader.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/ScrollView.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::studio::BinDocMember;

// One row of the table. The widget comes from a function and not a ready pointer, so it's created
// inside the loop, just before its reader runs, and no row can see another's changes.
struct DocumentCase {
    const char* what;
    std::function<ui::Widget*()> make;
    ::studio::WidgetReaderProtocol* reader;
    // The order matters: it's the order in which the keys are written to the document, and some
    // rows put a dependent key before the one that enables it.
    std::vector<BinDocMember> members;
    std::function<void(ui::Widget*)> check;
};

// Gives the check functions the concrete class. It uses EXPECT because the ASSERT macros return
// without a value and can't be used in a function that returns one.
template <class W> W* typed(ui::Widget* widget)
{
    auto* w = dynamic_cast<W*>(widget);
    EXPECT_NE(w, nullptr);
    return w;
}

class DocumentWidgetReadersTest : public test::StudioFixture {};

TEST_F(DocumentWidgetReadersTest, ReadersApplyTheirOwnKeys)
{
    // Nearly all values are stored as texts of kind 5, even numbers and flags, so the readers have
    // to convert them. Several rows leave keys out on purpose, to pin what a reader does when a
    // key is absent.
    const std::vector<DocumentCase> cases = {
        {"button title, nine-slice without a size",
         [] { return ui::Button::create(); },
         ::studio::ButtonReader::getInstance(),
         {{"scale9Enable", 5, "1"},
          {"capInsetsX", 5, "3"},
          {"text", 5, "Fire"},
          {"textColorR", 5, "260"},
          {"fontSize", 5, "22"}},
         [](ui::Widget* w) {
             auto* b = typed<ui::Button>(w);
             EXPECT_TRUE(b->isScale9Enabled());
             // Only the x inset was given, and it must reach the renderer of the normal state.
             EXPECT_FLOAT_EQ(b->getCapInsetsNormalRenderer().origin.x, 3.0f);
             EXPECT_EQ(b->getContentSize(), Size(0, 0)) << "no nine-slice size keys";
             EXPECT_EQ(b->getTitleText(), "Fire");
             // Channels are cut to a byte: 260 - 256 = 4. Green and blue have no key and become
             // 255, unlike the panel's colours further down, where a missing channel is 0.
             EXPECT_EQ(b->getTitleColor(), Color3B(4, 255, 255));
             EXPECT_FLOAT_EQ(b->getTitleFontSize(), 22.0f);
         }},
        {"image view nine-slice cap insets",
         [] {
             ui::ImageView* image = ui::ImageView::create();
             image->loadTexture("atlas.png");
             return image;
         },
         ::studio::ImageViewReader::getInstance(),
         {{"capInsetsWidth", 5, "5"}, {"scale9Enable", 5, "1"}, {"capInsetsY", 5, "2"}},
         [](ui::Widget* w) {
             auto* i = typed<ui::ImageView>(w);
             EXPECT_TRUE(i->isScale9Enabled());
             // Width comes first, then the nine-slice flag, then y. The x and height insets have
             // no key and stay 0. Applying each inset as it arrives would lose the width, as
             // nine-slice isn't on yet.
             EXPECT_EQ(i->getCapInsets(), Rect(0, 2, 5, 0)) << "collected in any order, applied after the pass";
         }},
        {"image view: cap insets without nine-slice are not applied",
         [] { return ui::ImageView::create(); },
         ::studio::ImageViewReader::getInstance(),
         {{"scale9Enable", 5, "true"}, {"capInsetsWidth", 5, "5"}},
         [](ui::Widget* w) {
             auto* i = typed<ui::ImageView>(w);
             EXPECT_FALSE(i->isScale9Enabled()) << "\"true\" is not 1";
             // Compares against the document's 5 instead of a fixed default, so the row only
             // states that the given inset wasn't used.
             EXPECT_NE(i->getCapInsets().size.width, 5.0f);
         }},
        {"loading bar: caps before nine-slice still apply; no percent keeps 100",
         [] { return ui::LoadingBar::create(); },
         ::studio::LoadingBarReader::getInstance(),
         {{"capInsetsX", 5, "2"}, {"scale9Enable", 5, "1"}, {"direction", 5, "1"}},
         [](ui::Widget* w) {
             auto* b = typed<ui::LoadingBar>(w);
             // The inset precedes the flag in the document, so this fails if a reader drops insets
             // met before nine-slice is turned on.
             EXPECT_FLOAT_EQ(b->getCapInsets().origin.x, 2.0f);
             EXPECT_FLOAT_EQ(b->getPercent(), 100.0f);
             // The stored direction is a number in text form, and "1" selects RIGHT.
             EXPECT_EQ(b->getDirection(), ui::LoadingBar::Direction::RIGHT);
         }},
        {"loading bar percent",
         [] { return ui::LoadingBar::create(); },
         ::studio::LoadingBarReader::getInstance(),
         {{"percent", 5, "45"}},
         [](ui::Widget* w) { EXPECT_FLOAT_EQ(typed<ui::LoadingBar>(w)->getPercent(), 45.0f); }},
        {"slider: no percent keeps the slider's",
         [] { return ui::Slider::create(); },
         ::studio::SliderReader::getInstance(),
         {{"scale9Enable", 5, "1"}},
         [](ui::Widget* w) {
             auto* s = typed<ui::Slider>(w);
             EXPECT_TRUE(s->isScale9Enabled());
             // The expected value is taken from a fresh slider, so the row keeps holding if the
             // class default changes. It fails if the reader writes a percent of its own when the
             // key is missing.
             EXPECT_EQ(s->getPercent(), ui::Slider::create()->getPercent());
         }},
        {"slider percent",
         [] { return ui::Slider::create(); },
         ::studio::SliderReader::getInstance(),
         {{"percent", 5, "65"}},
         [](ui::Widget* w) { EXPECT_EQ(typed<ui::Slider>(w)->getPercent(), 65); }},
        {"panel: colours after the pass, absolute without a layout type",
         [] { return ui::Layout::create(); },
         ::studio::LayoutReader::getInstance(),
         {{"clipAble", 5, "1"},
          {"bgColorG", 5, "9"},
          {"bgStartColorR", 5, "7"},
          {"vectorX", 5, "1"},
          {"bgColorOpacity", 5, "33"}},
         [](ui::Widget* w) {
             auto* p = typed<ui::Layout>(w);
             EXPECT_TRUE(p->isClippingEnabled());
             // Colours alone mustn't switch the type. The panel keeps what a new one has, even
             // though solid and gradient colours were both given.
             EXPECT_EQ(p->getBackGroundColorType(), ui::Layout::create()->getBackGroundColorType())
                 << "no colorType keeps the type";
             // The channels arrive as separate keys and are combined once all have been seen. Only
             // green was given, so red and blue are 0; the start colour follows the same rule with
             // red.
             EXPECT_EQ(p->getBackGroundColor(), Color3B(0, 9, 0));
             EXPECT_EQ(p->getBackGroundStartColor(), Color3B(7, 0, 0));
             // A missing vectorY counts as 0, not as the panel's earlier value, because x and y
             // are set as one vector.
             EXPECT_EQ(p->getBackGroundColorVector(), Vec2(1, 0));
             EXPECT_EQ(p->getBackGroundColorOpacity(), 33);
             // Without a layoutType key the panel ends up absolute, so its children keep their own
             // positions.
             EXPECT_EQ(p->getLayoutType(), ui::Layout::Type::ABSOLUTE);
         }},
        {"panel layout type and colour type",
         [] { return ui::Layout::create(); },
         ::studio::LayoutReader::getInstance(),
         {{"layoutType", 5, "2"}, {"colorType", 5, "1"}},
         [](ui::Widget* w) {
             auto* p = typed<ui::Layout>(w);
             // Text "2" maps to the horizontal layout, and colour type "1" to a solid fill. These
             // numbers are part of the document format, so reordering the enums would break
             // existing documents.
             EXPECT_EQ(p->getLayoutType(), ui::Layout::Type::HORIZONTAL);
             EXPECT_EQ(p->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
         }},
        {"scroll view: no direction keeps the view's own",
         [] { return ui::ScrollView::create(); },
         ::studio::ScrollViewReader::getInstance(),
         {{"bounceEnable", 5, "1"}, {"innerWidth", 5, "900"}},
         [](ui::Widget* w) {
             auto* s = typed<ui::ScrollView>(w);
             // A scroll view must not have a direction forced on it when the key is absent; a
             // fresh view supplies the expected one.
             EXPECT_EQ(s->getDirection(), ui::ScrollView::create()->getDirection());
             EXPECT_TRUE(s->isBounceEnabled());
             // Only the width is checked, since the document gives no inner height.
             EXPECT_FLOAT_EQ(s->getInnerContainerSize().width, 900.0f);
         }},
        {"list view keys",
         [] { return ui::ListView::create(); },
         ::studio::ListViewReader::getInstance(),
         {{"direction", 5, "2"}, {"gravity", 5, "5"}, {"itemMargin", 5, "6.5"}},
         [](ui::Widget* w) {
             auto* l = typed<ui::ListView>(w);
             // Direction "2" is horizontal, and gravity "5" centres vertically, which suits items
             // laid out in a row.
             EXPECT_EQ(l->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
             EXPECT_EQ(l->getGravity(), ui::ListView::Gravity::CENTER_VERTICAL);
             // The margin keeps its fraction, so it must be read as a float; an integer conversion
             // would give 6.
             EXPECT_FLOAT_EQ(l->getItemsMargin(), 6.5f);
         }},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The members become children of a root named "options", the node a reader gets. The bytes
        // are declared before the loader and so outlive it.
        const std::string bytes = test::studio::buildBinDoc("options", c.members, false);
        ::studio::BinDocLoader loader;
        // A failed ASSERT ends the whole test, not just this row, as a reader can't be run on a
        // document that didn't load.
        ASSERT_TRUE(loader.readDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        ui::Widget* widget = c.make();
        ASSERT_NE(widget, nullptr);
        // The loader goes along with the node because a node can't resolve its names and values
        // without it. The check runs only after the full pass, so values applied at its end are
        // covered too.
        c.reader->applyDocumentProperties(widget, &loader, loader.getRootNode());
        c.check(widget);
    }
}

} // namespace
} // namespace e2d

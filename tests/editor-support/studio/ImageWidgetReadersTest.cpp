// Widgets drawn from images (buttons, check boxes, image views, loading bars
// and sliders) read from generated .csb layouts: each class's own options,
// where its images are looked up, and what a missing image leaves behind.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Director.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/Label.h"
#include "base/PoolManager.h"
#include "editor-support/studio/BinLocalizationManager.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::studio::LayoutSpec;
using test::studio::NodeSpec;
using test::studio::ResourceSpec;
using test::studio::WidgetSpec;

// Checks how image-based widgets are read from binary layouts, by writing a layout, loading it
// with CSLoader and asking the widget for its images, size and state. Each test fills WidgetSpec
// records and pairs them with a check; the fixture's load puts the record under a plain root,
// lists the sprite sheet and returns the widget in its expected class. These shared resources
// cover the ways an image can be named: a file, a loaded frame, a frame given as if it were a
// file, a name that does not exist, and a frame whose sheet the layout does not list.
const ResourceSpec kImgFile{"atlas.png", "", 0};       // a 16 x 16 image file
const ResourceSpec kImgFrame{"red", "sheet.plist", 1}; // an 8 x 8 frame of the sheet
const ResourceSpec kImgFrameAsFile{"red", "", 0};      // a frame name stored as a file
const ResourceSpec kImgMissing{"nowhere.png", "", 0};  // no such file or frame
const ResourceSpec kImgUnloadedFrame{"blue", "other.plist", 1};

// Type 0 is an image file and 1 a sprite frame. Checking the type beside the name shows whether
// "red" was resolved through the frame fallback, as the name is the same either way.
bool isResource(const ui::ResourceData& data, int type, const std::string& file)
{
    return data.type == type && data.file == file;
}

// Provides the sprite sheet and the loader for a single widget, and clears the language and font
// settings that the title test changes.
class ImageWidgetReadersTest : public test::StudioFixture {
protected:
    void SetUp() override
    {
        test::StudioFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here before the fixture is used further.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only writes the sheet. Its frame reaches the cache when a layout that lists
        // "sheet.plist" is loaded, which load takes care of.
        writePlist("sheet.plist",
                   dict("frames", dict("red", real("x", 0) + real("y", 0) + real("width", 8) + real("height", 8) +
                                                  integer("originalWidth", 8) + integer("originalHeight", 8))) +
                       metadata(0));
    }

    void TearDown() override
    {
        ::studio::BinLocalizationManager::getInstance()->loadLanguageFile("none.bin");
        // The title test sets these three. Putting empty values back after each test keeps a
        // configured font or outline from reaching titles built later.
        Director::getInstance()->setGlobalConfig("DEFAULT_FONT_NAME", Value());
        Director::getInstance()->setGlobalConfig("DEFAULT_OUTLINE_COLOR", Value());
        Director::getInstance()->setGlobalConfig("DEFAULT_OUTLINE_OPACITY", Value());
        // Title labels and their glyph atlases go before the director, the
        // font library after it.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        test::StudioFixture::TearDown();
        // Comes last because fonts still in use would need the library. The labels, the glyph
        // atlases and the rest of the fixture are gone by now.
        FontFreeType::shutdownFreeType();
    }

    // The widget of one record of `className` under a plain root; the
    // layout lists the sheet so that its frames are in the cache.
    template <class W> W* load(const std::string& className, const WidgetSpec& widget, NodeSpec common = NodeSpec())
    {
        // The class name given to load replaces whatever the common record carried, so the reader
        // chosen and the type asked for are set at one call.
        common.className = className;
        common.widget = widget;
        NodeSpec root;
        root.children = {common};
        LayoutSpec layout;
        layout.textures = {"sheet.plist"};
        layout.root = root;
        tree.write("widgets.csb", test::studio::buildCsb(layout));
        Node* node = CSLoader::createNode("widgets.csb");
        // Null both when the layout fails to load and when the root does not have exactly one
        // child. The cast below adds a third reason, a widget of another class, so callers assert
        // once on the result.
        if (!node || node->getChildren().size() != 1)
            return nullptr;
        return dynamic_cast<W*>(node->getChildren().at(0));
    }
};

// Covers a button in its ordinary and its nine-slice form. The two cases differ in which size
// wins: the common one for the first, the nine-slice one for the second.
TEST_F(ImageWidgetReadersTest, ButtonsTakeImagesTitleAndStates)
{
    struct Case {
        const char* what;
        WidgetSpec spec;
        NodeSpec common;
        std::function<void(ui::Button*)> check;
    };
    std::vector<Case> cases;
    {
        WidgetSpec w;
        // The slots are the normal, pressed and disabled image, in this order.
        w.images = {kImgFile, kImgFrame, kImgMissing};
        w.text = "Go";
        w.fontSize = 20;
        w.textColor = test::studio::ColorSpec{0, 10, 20, 30};
        w.outlineEnabled = true;
        // The colour record starts with alpha, while Color4B ends with it: {200, 1, 2, 3} is
        // expected as Color4B(1, 2, 3, 200). The text colour above follows the same order, and its
        // alpha is not part of the title's Color3B.
        w.outlineColor = test::studio::ColorSpec{200, 1, 2, 3};
        w.outlineSize = 2;
        NodeSpec common;
        common.width = 50;
        common.height = 20;
        cases.push_back({"images, title and common size", w, common, [](ui::Button* b) {
                             EXPECT_TRUE(isResource(b->getNormalFile(), 0, "atlas.png"));
                             EXPECT_TRUE(isResource(b->getPressedFile(), 1, "red"));
                             EXPECT_EQ(b->getDisabledFile().file, "") << "a missing image is left unset";
                             EXPECT_EQ(b->getTitleText(), "Go");
                             EXPECT_FLOAT_EQ(b->getTitleFontSize(), 20.0f);
                             EXPECT_EQ(b->getTitleColor(), Color3B(10, 20, 30));
                             ASSERT_NE(b->getTitleRenderer(), nullptr);
                             EXPECT_EQ(b->getTitleRenderer()->getEffectColor(), Color4B(1, 2, 3, 200));
                             EXPECT_EQ(b->getContentSize(), Size(50, 20));
                             EXPECT_TRUE(b->isBright());
                             EXPECT_TRUE(b->isEnabled());
                         }});
    }
    {
        WidgetSpec w;
        // The same resource in two slots gives two results. The normal image is found as a frame
        // after the file lookup fails, but the pressed image has no such fallback and stays unset.
        w.images = {kImgFrameAsFile, kImgFrameAsFile, kImgUnloadedFrame};
        w.displayState = false;
        w.scale9Enabled = true;
        w.capInsets = test::studio::RectSpec{1, 2, 3, 4};
        w.scale9Size = test::studio::SizeSpec{60, 30};
        NodeSpec common;
        // Deliberately unlike the nine-slice size of 60 x 30, so the check shows which of the two
        // was applied in the end.
        common.width = 5;
        common.height = 5;
        cases.push_back({"frame fallback of the normal image only; nine-slice; dim", w, common, [](ui::Button* b) {
                             EXPECT_TRUE(isResource(b->getNormalFile(), 1, "red"));
                             EXPECT_EQ(b->getPressedFile().file, "");
                             EXPECT_EQ(b->getDisabledFile().file, "");
                             EXPECT_TRUE(b->isScale9Enabled());
                             EXPECT_EQ(b->getCapInsetsNormalRenderer(), Rect(1, 2, 3, 4));
                             EXPECT_EQ(b->getContentSize(), Size(60, 30)) << "nine-slice size wins";
                             EXPECT_FALSE(b->isBright()) << "stays dim after the common options";
                             EXPECT_FALSE(b->isEnabled());
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Button* button = load<ui::Button>("Button", c.spec, c.common);
        ASSERT_NE(button, nullptr);
        c.check(button);
    }
    // Looked up after the loop, since neither case clears the log. The first line comes from the
    // ordinary case, the second from the nine-slice case, whose frame "blue" belongs to a sheet
    // that is not listed.
    EXPECT_TRUE(loggedLine("nowhere.png"));
    EXPECT_TRUE(loggedLine("'blue' is not loaded"));
}

// Loads the same title twice: first through the language file and the global configuration, then
// with localisation off and a font resource given.
TEST_F(ImageWidgetReadersTest, ButtonTitlesFollowTheConfigurationAndLocalisation)
{
    tree.write("lang.bin", test::studio::buildLanguageFile({{"greeting", "Bonjour"}}));
    ASSERT_TRUE(::studio::BinLocalizationManager::getInstance()->loadLanguageFile("lang.bin"));
    Director* director = Director::getInstance();
    director->setGlobalConfig("DEFAULT_FONT_NAME", Value("Configured Sans"));
    // One number holds the three channels, eight bits each: 0x102030 is red 0x10, green 0x20 and
    // blue 0x30.
    director->setGlobalConfig("DEFAULT_OUTLINE_COLOR", Value(0x102030));
    // Wider than a byte on purpose. 0x1ff is 511, and its low eight bits are 0xff, the full
    // opacity expected below.
    director->setGlobalConfig("DEFAULT_OUTLINE_OPACITY", Value(0x1ff));

    WidgetSpec w;
    w.text = "greeting";
    w.isLocalized = true;
    w.fontName = "";
    w.fontSize = 12;
    ui::Button* localized = load<ui::Button>("Button", w);
    ASSERT_NE(localized, nullptr);
    EXPECT_EQ(localized->getTitleText(), "Bonjour");
    EXPECT_EQ(localized->getTitleFontName(), "Configured Sans");
    ASSERT_NE(localized->getTitleRenderer(), nullptr);
    EXPECT_EQ(localized->getTitleRenderer()->getEffectColor(), Color4B(0x10, 0x20, 0x30, 0xff))
        << "the configured outline, its opacity cut to a byte";

    std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // A real font is needed here, as the title is laid out with it. Its bytes are copied into the
    // test folder so that the layout can name it by a relative path.
    tree.write("title.ttf", std::string(std::istreambuf_iterator<char>(font), {}));
    // The language file is still loaded, so the title staying "greeting" shows that the flag
    // decides and not the mere presence of a translation.
    w.isLocalized = false;
    // A button's fourth slot is its title font, so the three image slots are filled with default
    // records to reach it.
    w.images = {ResourceSpec{}, ResourceSpec{}, ResourceSpec{}, ResourceSpec{"title.ttf", "", 0}};
    ui::Button* plain = load<ui::Button>("Button", w);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTitleText(), "greeting");
    EXPECT_EQ(plain->getTitleFontName(), "title.ttf") << "an existing font resource replaces the name";
}

TEST_F(ImageWidgetReadersTest, CheckBoxesTakeFiveImagesAndTheirStates)
{
    struct Case {
        const char* what;
        WidgetSpec spec;
        std::function<void(ui::CheckBox*)> check;
    };
    std::vector<Case> cases;
    {
        WidgetSpec w;
        // The slots are back normal, back pressed, cross normal, back disabled and cross disabled.
        // The frame named as a file sits in the third slot and the missing file in the fourth, so
        // each unset getter below has its own cause.
        w.images = {kImgFile, kImgFrame, kImgFrameAsFile, kImgMissing, kImgFile};
        cases.push_back({"no state fields: selected and bright", w, [](ui::CheckBox* c) {
                             EXPECT_TRUE(isResource(c->getBackNormalFile(), 0, "atlas.png"));
                             EXPECT_TRUE(isResource(c->getBackPressedFile(), 1, "red"));
                             EXPECT_EQ(c->getCrossNormalFile().file, "") << "no frame fallback for a check box";
                             EXPECT_EQ(c->getBackDisabledFile().file, "");
                             EXPECT_TRUE(isResource(c->getCrossDisabledFile(), 0, "atlas.png"));
                             EXPECT_TRUE(c->isSelected());
                             EXPECT_TRUE(c->isBright());
                         }});
    }
    {
        WidgetSpec w;
        // Both fields must be written to turn the states off, because a record without them reads
        // as selected and bright. The display state governs isEnabled as well as isBright.
        w.selectedState = false;
        w.displayState = false;
        cases.push_back({"unselected, dim and disabled", w, [](ui::CheckBox* c) {
                             EXPECT_FALSE(c->isSelected());
                             EXPECT_FALSE(c->isBright());
                             EXPECT_FALSE(c->isEnabled());
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::CheckBox* box = load<ui::CheckBox>("CheckBox", c.spec);
        ASSERT_NE(box, nullptr);
        c.check(box);
    }
}

// An image view does fall back to a frame when no file has the name, unlike the check box. The
// size comes from the common record unless nine-slice is on.
TEST_F(ImageWidgetReadersTest, ImageViewsTakeTheirImageAndNineSliceSize)
{
    struct Case {
        const char* what;
        WidgetSpec spec;
        std::function<void(ui::ImageView*)> check;
    };
    std::vector<Case> cases;
    {
        WidgetSpec w;
        w.images = {kImgFrameAsFile};
        cases.push_back({"a frame named as a file", w, [](ui::ImageView* i) {
                             EXPECT_TRUE(isResource(i->getRenderFile(), 1, "red"));
                             EXPECT_EQ(i->getContentSize(), Size(30, 10)) << "the common size";
                         }});
    }
    {
        WidgetSpec w;
        w.images = {kImgFile};
        w.scale9Enabled = true;
        w.capInsets = test::studio::RectSpec{2, 2, 4, 4};
        // Competes with the common size of 30 x 10 that the loop passes for each case, and wins
        // because nine-slice is enabled.
        w.scale9Size = test::studio::SizeSpec{64, 48};
        cases.push_back({"nine-slice", w, [](ui::ImageView* i) {
                             EXPECT_TRUE(isResource(i->getRenderFile(), 0, "atlas.png"));
                             EXPECT_TRUE(i->isScale9Enabled());
                             EXPECT_EQ(i->getCapInsets(), Rect(2, 2, 4, 4));
                             EXPECT_EQ(i->getContentSize(), Size(64, 48));
                         }});
    }
    {
        WidgetSpec w;
        w.images = {kImgUnloadedFrame};
        cases.push_back(
            {"an unloaded frame leaves no image", w, [](ui::ImageView* i) { EXPECT_EQ(i->getRenderFile().file, ""); }});
    }
    // Shared by the cases, so the first one can show the common size in effect and the second one
    // that it gives way.
    NodeSpec common;
    common.width = 30;
    common.height = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ImageView* image = load<ui::ImageView>("ImageView", c.spec, common);
        ASSERT_NE(image, nullptr);
        c.check(image);
    }
}

TEST_F(ImageWidgetReadersTest, LoadingBarsTakeImageDirectionAndPercent)
{
    struct Case {
        const char* what;
        WidgetSpec spec;
        std::function<void(ui::LoadingBar*)> check;
    };
    std::vector<Case> cases;
    {
        WidgetSpec w;
        w.images = {kImgFile};
        // Direction 1 fills from the right. The next case leaves the field out and gets LEFT.
        w.direction = 1;
        w.percent = 35;
        cases.push_back({"file image, from the right", w, [](ui::LoadingBar* b) {
                             EXPECT_TRUE(isResource(b->getRenderFile(), 0, "atlas.png"));
                             EXPECT_EQ(b->getDirection(), ui::LoadingBar::Direction::RIGHT);
                             EXPECT_FLOAT_EQ(b->getPercent(), 35.0f);
                             EXPECT_EQ(b->getContentSize(), Size(30, 10)) << "common options come last";
                         }});
    }
    {
        WidgetSpec w;
        w.images = {kImgFrameAsFile};
        cases.push_back({"no percent field: 80; a frame named as a file", w, [](ui::LoadingBar* b) {
                             EXPECT_TRUE(isResource(b->getRenderFile(), 1, "red"));
                             EXPECT_FLOAT_EQ(b->getPercent(), 80.0f);
                             EXPECT_EQ(b->getDirection(), ui::LoadingBar::Direction::LEFT);
                         }});
    }
    {
        WidgetSpec w;
        w.images = {kImgMissing};
        // Past the end of the scale, so the bar must cut 250 down to 100. The image is missing
        // too, which shows that the percentage and the name are read regardless.
        w.percent = 250;
        cases.push_back({"missing image, percent clamped", w, [](ui::LoadingBar* b) {
                             EXPECT_EQ(b->getRenderFile().file, "");
                             EXPECT_FLOAT_EQ(b->getPercent(), 100.0f);
                             EXPECT_EQ(b->getName(), "bar") << "the common options still apply";
                         }});
    }
    NodeSpec common;
    common.name = "bar";
    common.width = 30;
    common.height = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::LoadingBar* bar = load<ui::LoadingBar>("LoadingBar", c.spec, common);
        ASSERT_NE(bar, nullptr);
        c.check(bar);
    }
}

// A slider has the image slots of a bar and a ball. Only its percentage and display state have
// defaults worth checking: 50, and bright with enabled.
TEST_F(ImageWidgetReadersTest, SlidersTakeFiveImagesPercentAndState)
{
    struct Case {
        const char* what;
        WidgetSpec spec;
        std::function<void(ui::Slider*)> check;
    };
    std::vector<Case> cases;
    {
        WidgetSpec w;
        // The slots are the bar's back, the ball normal, pressed and disabled, and the progress
        // bar. The frame named as a file is put in the ball's normal slot, which has the frame
        // fallback.
        w.images = {kImgFile, kImgFrameAsFile, kImgFrame, kImgMissing, kImgFile};
        w.percent = 20;
        cases.push_back({"images and percent", w, [](ui::Slider* s) {
                             EXPECT_TRUE(isResource(s->getBackFile(), 0, "atlas.png"));
                             EXPECT_TRUE(isResource(s->getBallNormalFile(), 1, "red")) << "frame fallback";
                             EXPECT_TRUE(isResource(s->getBallPressedFile(), 1, "red"));
                             EXPECT_EQ(s->getBallDisabledFile().file, "");
                             EXPECT_TRUE(isResource(s->getProgressBarFile(), 0, "atlas.png"));
                             EXPECT_EQ(s->getPercent(), 20);
                             EXPECT_TRUE(s->isBright());
                             EXPECT_TRUE(s->isEnabled());
                         }});
    }
    {
        WidgetSpec w;
        // With no percentage and no images in the record, this case shows the default of 50 beside
        // a display state that turns off both brightness and input.
        w.displayState = false;
        cases.push_back({"no percent field: 50; dim and disabled", w, [](ui::Slider* s) {
                             EXPECT_EQ(s->getPercent(), 50);
                             EXPECT_FALSE(s->isBright());
                             EXPECT_FALSE(s->isEnabled());
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Slider* slider = load<ui::Slider>("Slider", c.spec);
        ASSERT_NE(slider, nullptr);
        c.check(slider);
    }
}

} // namespace
} // namespace e2d

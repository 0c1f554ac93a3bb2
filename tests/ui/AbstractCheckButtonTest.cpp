// The two-state button base: the fresh state of both initialisers, the
// look table (pressed zoom or image, grey or disabled images), size
// adaptation, refused images, cloning and the looks read back in pixels.

#include "ui/SolidImageFixture.h"

#include "2d/sprites/Sprite.h"
#include "renderer/GLProgramState.h"
#include "ui/widgets/AbstractCheckButton.h"

#include <limits>

namespace e2d {
namespace {

using ui::AbstractCheckButton;

// The smallest concrete check button: it records what it is asked to report.
class PlainCheckButton : public AbstractCheckButton {
public:
    // Leaves the button without images; clones start from this state too.
    static PlainCheckButton* create()
    {
        return finish(new PlainCheckButton(), [](auto* b) { return b->init(); });
    }
    // Names come in the order box, pressed box, cross, disabled box, disabled cross, all as local
    // files. An empty name leaves that image out.
    static PlainCheckButton* create(const std::string& box, const std::string& boxPressed, const std::string& cross,
                                    const std::string& boxOff, const std::string& crossOff)
    {
        return finish(new PlainCheckButton(),
                      [&](auto* b) { return b->init(box, boxPressed, cross, boxOff, crossOff, TextureType::LOCAL); });
    }

    // One entry for each sendSelectionEvent call. The tests expect it to stay empty, since neither
    // setSelected nor a touch on the base class may report a selection.
    std::vector<bool> reported;

protected:
    void sendSelectionEvent(bool selected) override { reported.push_back(selected); }
    Widget* createCloneInstance() override { return create(); }

private:
    // Shared by both create functions: a failed init deletes the button and gives nullptr, a good
    // one hands it to the autorelease pool. The caller therefore owns no reference and must not
    // delete the result.
    template <typename Init> static PlainCheckButton* finish(PlainCheckButton* button, Init init)
    {
        if (!init(button)) {
            delete button;
            return nullptr;
        }
        button->autorelease();
        return button;
    }
};

// Gives each image its own solid colour, so one pixel tells which renderer was drawn there. The
// boxes are 30 points wide and the crosses 10, which leaves box visible around a centred cross.
class AbstractCheckButtonTest : public test::SolidImageFixture {
protected:
    void SetUp() override
    {
        SolidImageFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it writes images and starts the scene.
        if (IsSkipped())
            return;
        // Colours are written as red, green, blue, alpha, the same form the colourAt checks use:
        // 0xFF0000FF is opaque red.
        writeSolid("box.png", 30, 30, 0xFF0000FFu);
        writeSolid("box-pressed.png", 30, 30, 0x0000FFFFu);
        writeSolid("cross.png", 10, 10, 0x00FF00FFu);
        writeSolid("box-off.png", 30, 30, 0xFFFF00FFu);
        writeSolid("cross-off.png", 10, 10, 0xFF00FFFFu);
        runScene();
    }

    // Compares the program state rather than pixels, so the result can be checked right after
    // setEnabled, with no frame drawn in between.
    static bool drawsGrey(Sprite* sprite)
    {
        return sprite->getGLProgramState() == ui::Widget::grayProgramStateFor(sprite->getTexture());
    }
};

TEST_F(AbstractCheckButtonTest, FreshButtonsAreUnselectedWithTheCrossHidden)
{
    PlainCheckButton* made[] = {PlainCheckButton::create(),
                                PlainCheckButton::create("box.png", "", "cross.png", "", "")};
    for (PlainCheckButton* button : made) {
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isSelected());
        EXPECT_FALSE(button->getRendererFrontCross()->isVisible());
        EXPECT_TRUE(button->isTouchEnabled());
        EXPECT_FLOAT_EQ(button->getZoomScale(), 0.1f);
        button->setSelected(true);
        EXPECT_TRUE(button->getRendererFrontCross()->isVisible());
        // Selecting twice must leave the button selected; the call sets the state and does not
        // toggle it.
        button->setSelected(true);
        EXPECT_TRUE(button->isSelected());
        button->setSelected(false);
        EXPECT_FALSE(button->getRendererFrontCross()->isVisible());
        EXPECT_TRUE(button->reported.empty()) << "setSelected reports nothing";
    }
    // The renderers draw in the order they were added.
    PlainCheckButton* button = made[1];
    const Sprite* order[] = {button->getRendererBackground(), button->getRendererBackgroundSelected(),
                             button->getRendererFrontCross(), button->getRendererBackgroundDisabled(),
                             button->getRendererFrontCrossDisabled()};
    for (const Sprite* renderer : order) {
        EXPECT_EQ(renderer->getParent(), button);
        // With the same z order on all five, arrival order alone decides what covers what. The
        // cross appears over the box because it was added later.
        EXPECT_EQ(renderer->getLocalZOrder(), -1);
    }
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(order[i - 1]->getOrderOfArrival(), order[i]->getOrderOfArrival());
}

TEST_F(AbstractCheckButtonTest, ImagesSizeTheButtonAndMissingOnesAreRefused)
{
    PlainCheckButton* button = PlainCheckButton::create("box.png", "box-pressed.png", "cross.png", "", "cross-off.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size(30, 30)) << "the background sizes the button";
    EXPECT_EQ(button->getVirtualRendererSize(), Size(30, 30));
    EXPECT_EQ(button->getVirtualRenderer(), button->getRendererBackground());
    struct Case {
        ui::ResourceData file;
        const char* name;
    };
    // The file data is read before the refused loads below, so these checks describe what the
    // initialiser stored, including the empty name for the image left out.
    const Case files[] = {{button->getBackNormalFile(), "box.png"},
                          {button->getBackPressedFile(), "box-pressed.png"},
                          {button->getCrossNormalFile(), "cross.png"},
                          {button->getBackDisabledFile(), ""},
                          {button->getCrossDisabledFile(), "cross-off.png"}};
    for (const Case& c : files) {
        EXPECT_EQ(c.file.type, 0);
        EXPECT_EQ(c.file.file, c.name);
        EXPECT_EQ(c.file.plist, "");
    }

    // Three calls are refused while the log is recorded, and each must log one line: a missing
    // file, a missing sprite frame and a NaN zoom.
    recordLog();
    button->loadTextureBackGround("missing.png");
    button->loadTextureFrontCross("missing-frame", ui::Widget::TextureType::PLIST);
    button->setZoomScale(std::numeric_limits<float>::quiet_NaN());
    stopRecording();
    ASSERT_EQ(logCapture->size(), 3u);
    EXPECT_NE(logCapture->line(0).find("missing.png"), std::string::npos) << logCapture->line(0);
    EXPECT_EQ(button->getBackNormalFile().file, "box.png") << "the refused image leaves the old one";
    EXPECT_EQ(button->getCrossNormalFile().file, "cross.png");
    EXPECT_EQ(button->getContentSize(), Size(30, 30));
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.1f);

    // An empty background empties the image and the button's size with it.
    button->loadTextureBackGround("");
    EXPECT_EQ(button->getBackNormalFile().file, "");
    // The button still adapts to its content here, so losing the background image takes the size
    // from 30 by 30 to zero.
    EXPECT_EQ(button->getContentSize(), Size(0, 0));
}

TEST_F(AbstractCheckButtonTest, SpriteFrameImages)
{
    loadAtlasFrames();
    PlainCheckButton* button = PlainCheckButton::create();
    ASSERT_NE(button, nullptr);
    button->loadTextures("red", "", "green", "", "", ui::Widget::TextureType::PLIST);
    EXPECT_EQ(button->getContentSize(), Size(8, 8));
    // Type 1 marks a sprite frame; images loaded from local files read back as 0.
    EXPECT_EQ(button->getBackNormalFile().type, 1);
    EXPECT_EQ(button->getCrossNormalFile().file, "green");
    button->setSelected(true);
    // Adaptation has to be off before the size is set, otherwise the button would keep the 8 by 8
    // size of its frame.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(40, 40));
    placed(button);
    EXPECT_EQ(colourAt(128, 128), 0x00FF00FFu) << "the cross frame stretched over the box";
    button->setSelected(false);
    runFrames(1);
    // The button is centred on 128, so this pixel lies 18 points from the centre: inside the
    // 20-point half of the stretched box, far outside the 4 points an unstretched frame would
    // reach.
    EXPECT_EQ(colourAt(110, 110), 0xFF0000FFu) << "the box frame stretched to 40 points";
}

// Each row builds a new selected button and takes it through press, release, disable and enable,
// checking that every step undoes the look of the one before.
TEST_F(AbstractCheckButtonTest, LookTable)
{
    struct Case {
        const char* name;
        const char* boxPressed;
        const char* boxOff;
        const char* crossOff;
        // pressed: box visible, pressed box visible, box scale
        bool pressBox, pressBoxPressed;
        // Without a pressed image the box grows by the default zoom, 1 + 0.1 = 1.1. With one, the
        // image replaces the zoom and the scale stays 1.
        float pressScale;
        // disabled: box visible, disabled box visible, box drawn grey
        bool offBox, offBoxOff, offGrey;
    };
    // The third row fixes a rule that is easy to miss: a disabled box without a disabled cross is
    // not used, and the normal box is drawn grey instead. Only the row with both disabled images
    // swaps them in.
    const Case cases[] = {
        {"box and cross only", "", "", "", true, false, 1.1f, true, false, true},
        {"pressed image", "box-pressed.png", "", "", false, true, 1.0f, true, false, true},
        {"disabled box only", "", "box-off.png", "", true, false, 1.1f, true, false, true},
        {"both disabled images", "", "box-off.png", "cross-off.png", true, false, 1.1f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainCheckButton* button = PlainCheckButton::create("box.png", c.boxPressed, "cross.png", c.boxOff, c.crossOff);
        ASSERT_NE(button, nullptr);
        // Selected first, so that the cross has a visible look to follow through the steps.
        button->setSelected(true);
        placed(button);
        Sprite* box = button->getRendererBackground();
        Sprite* cross = button->getRendererFrontCross();

        touchBegan(128, 128);
        EXPECT_EQ(box->isVisible(), c.pressBox);
        EXPECT_EQ(button->getRendererBackgroundSelected()->isVisible(), c.pressBoxPressed);
        EXPECT_FLOAT_EQ(box->getScaleX(), c.pressScale);
        EXPECT_FLOAT_EQ(cross->getScaleY(), c.pressScale) << "the cross zooms with the box";
        touchEnded(128, 128);
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(button->getRendererBackgroundSelected()->isVisible());
        EXPECT_FLOAT_EQ(box->getScaleX(), 1.0f);
        // The cross is still shown after a full press and release, so a touch alone does not
        // change the selection in the base class.
        EXPECT_TRUE(cross->isVisible());

        button->setEnabled(false);
        EXPECT_EQ(box->isVisible(), c.offBox);
        EXPECT_EQ(button->getRendererBackgroundDisabled()->isVisible(), c.offBoxOff);
        EXPECT_EQ(drawsGrey(box), c.offGrey);
        // The grey state is set on the normal cross as well, although the next check finds it
        // hidden while the button is disabled.
        EXPECT_EQ(drawsGrey(cross), c.offGrey);
        EXPECT_FALSE(cross->isVisible());
        EXPECT_TRUE(button->getRendererFrontCrossDisabled()->isVisible()) << "selected: the disabled cross";

        button->setEnabled(true);
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(drawsGrey(box));
        EXPECT_FALSE(button->getRendererFrontCrossDisabled()->isVisible());
        EXPECT_TRUE(button->reported.empty()) << "the base decides no selection";
    }
}

TEST_F(AbstractCheckButtonTest, RenderersFollowTheWidgetSize)
{
    PlainCheckButton* button = PlainCheckButton::create("box.png", "", "cross.png", "", "");
    ASSERT_NE(button, nullptr);
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(60, 45));
    button->setSelected(true);
    placed(button);
    Sprite* box = button->getRendererBackground();
    Sprite* cross = button->getRendererFrontCross();
    // Each renderer is stretched by widget size over image size: the box by 60/30 = 2 and 45/30 =
    // 1.5, the cross by 60/10 = 6 and 45/10 = 4.5. Both are centred at half the widget size, (30,
    // 22.5).
    EXPECT_FLOAT_EQ(box->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(box->getScaleY(), 1.5f);
    EXPECT_EQ(box->getPosition(), Vec2(30, 22.5f));
    EXPECT_FLOAT_EQ(cross->getScaleX(), 6.0f);
    EXPECT_FLOAT_EQ(cross->getScaleY(), 4.5f);
    EXPECT_EQ(cross->getPosition(), Vec2(30, 22.5f));

    // The pressed zoom adds to the stretched background's scale, and the
    // normal look puts the stored background scale back on both.
    touchBegan(128, 128);
    // The zoom is added and not multiplied: 2 + 0.1 = 2.1 and 1.5 + 0.1 = 1.6, where a product
    // would give 2.2 and 1.65.
    EXPECT_FLOAT_EQ(box->getScaleX(), 2.1f);
    EXPECT_FLOAT_EQ(box->getScaleY(), 1.6f);
    touchEnded(128, 128);
    EXPECT_FLOAT_EQ(box->getScaleX(), 2.0f);
    // The cross had scale 6 before the touch. The release gives it the background's 2, not its own
    // former scale.
    EXPECT_FLOAT_EQ(cross->getScaleX(), 2.0f);

    // A background with no width: unscaled, not moved, stored scales 1.
    button->loadTextureBackGround("");
    // An arbitrary position off the centre, so a layout pass that moved the empty background would
    // show in the check after the next frame.
    box->setPosition(Vec2(7, 7));
    runFrames(1);
    EXPECT_FLOAT_EQ(box->getScaleX(), 1.0f);
    EXPECT_EQ(box->getPosition(), Vec2(7, 7));
    // Disabling applies a look again, which writes the stored scale to the cross; it drops from 2
    // to 1 because the empty background reset that scale.
    button->setEnabled(false);
    EXPECT_FLOAT_EQ(cross->getScaleX(), 1.0f);
}

TEST_F(AbstractCheckButtonTest, CloneTakesImagesSelectionAndZoomButNoFileNames)
{
    PlainCheckButton* button = PlainCheckButton::create("box.png", "box-pressed.png", "cross.png", "", "");
    ASSERT_NE(button, nullptr);
    button->setSelected(true);
    // Differs from the default 0.1, so the check on the copy proves the value was carried over.
    button->setZoomScale(0.4f);
    auto* copy = dynamic_cast<PlainCheckButton*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_TRUE(copy->getRendererFrontCross()->isVisible());
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.4f);
    EXPECT_EQ(copy->getContentSize(), Size(30, 30));
    // The copy shares the textures of the original, while its file data below stays at the empty
    // defaults. A blank name on a clone therefore does not mean that the image is missing.
    EXPECT_EQ(copy->getRendererBackground()->getTexture(), button->getRendererBackground()->getTexture());
    EXPECT_EQ(copy->getRendererFrontCross()->getTexture(), button->getRendererFrontCross()->getTexture());
    EXPECT_EQ(copy->getBackNormalFile().file, "");
    EXPECT_EQ(copy->getBackPressedFile().type, 0);
    EXPECT_TRUE(copy->reported.empty());

    // The touch is needed because a pressed image shows only in the pressed look; without one the
    // copy would zoom its box instead.
    placed(copy);
    touchBegan(128, 128);
    EXPECT_TRUE(copy->getRendererBackgroundSelected()->isVisible()) << "the pressed image came along";
    touchEnded(128, 128);
}

TEST_F(AbstractCheckButtonTest, DrawnLooks)
{
    PlainCheckButton* button = PlainCheckButton::create("box.png", "", "cross.png", "", "");
    ASSERT_NE(button, nullptr);
    placed(button);
    EXPECT_EQ(colourAt(128, 128), 0xFF0000FFu) << "unselected: the box only";
    // The box reaches 15 points either side of 128, so 141 is inside it, and 145 below falls on
    // the black background.
    EXPECT_EQ(colourAt(141, 128), 0xFF0000FFu);
    EXPECT_EQ(colourAt(145, 128), 0x000000FFu) << "right of the 30-point box";

    button->setSelected(true);
    runFrames(1);
    EXPECT_EQ(colourAt(128, 128), 0x00FF00FFu) << "the cross over the box";
    // Eight points from the centre: past the cross, which ends at 5, but still on the box. This
    // pixel keeps showing the box while the cross covers the middle.
    EXPECT_EQ(colourAt(136, 128), 0xFF0000FFu);

    touchBegan(128, 128);
    runFrames(1);
    // The zoomed box is 30 * 1.1 = 33 points wide and reaches 144.5. At rest it ends at 143, so
    // this pixel is red only while the zoom is applied.
    EXPECT_EQ(colourAt(143, 128), 0xFF0000FFu) << "pressed: zoomed to 33 points";
    touchEnded(128, 128);

    button->setEnabled(false);
    runFrames(1);
    // No disabled images were given, so the box and the cross are both drawn through the grey
    // program, and neither pixel keeps its red or green.
    EXPECT_TRUE(isGrey(colourAt(136, 128))) << std::hex << colourAt(136, 128);
    EXPECT_TRUE(isGrey(colourAt(128, 128))) << "the grey disabled cross";
}

} // namespace
} // namespace e2d

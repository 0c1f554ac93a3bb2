// Colour helpers and the colour pickers: RGB/HSV tables, the hue ring, the
// saturation-brightness square and the compound picker driven by touches.

#include "extensions/ExtensionsFixture.h"

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "extensions/ControlColourPicker.h"
#include "extensions/ControlHuePicker.h"
#include "extensions/ControlSaturationBrightnessPicker.h"
#include "extensions/ControlSupport.h"

#include <cmath>

namespace e2d {
namespace {

using namespace extension;
using Ev = Control::EventType;

// Colours from touched positions: within one step of the byte truncation.
::testing::AssertionResult near(const Color3B& actual, const Color3B& expected)
{
    // The byte channels are promoted to int before the subtraction, so a difference can go
    // negative and 127 against 128 passes from either side.
    if (std::abs(actual.r - expected.r) <= 1 && std::abs(actual.g - expected.g) <= 1 &&
        std::abs(actual.b - expected.b) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << int(actual.r) << "," << int(actual.g) << "," << int(actual.b);
}

// Supplies solid images as sprite frames and a node whose local space matches the touch helpers'
// coordinates.
class ColourPickerTest : public test::ExtensionsFixture {
protected:
    // A sprite frame of a w x h solid image under name.
    void frame(const std::string& name, int w, int h)
    {
        Sprite* sprite = solidSprite("frame-" + name, w, h);
        // A fatal assertion in a helper returns from the helper only; the calling test carries on
        // without the frame.
        ASSERT_NE(sprite, nullptr);
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(sprite->getTexture(), Rect(0, 0, float(w), float(h))), name);
    }

    // A holder at (128, 128) in the scene: its space is the pickers'.
    Node* holder()
    {
        Node* node = Node::create();
        // The touch helpers add the same 128 to both axes. Moving the holder without changing them
        // shifts every touch in these tests.
        node->setPosition(Vec2(128, 128));
        scene->addChild(node);
        return node;
    }

    // Takes a point in the holder's space and sends it in the scene's: local (60, 0) becomes (188,
    // 128).
    void touchAt(const Vec2& local) { touchBegan(128 + local.x, 128 + local.y); }
    void releaseAt(const Vec2& local) { touchEnded(128 + local.x, 128 + local.y); }
};

TEST(ControlSupportTest, ConvertsBetweenRgbAndHsv)
{
    // Channels, saturation and brightness run from 0 to 1 and hue is in degrees.
    struct Case {
        double r, g, b;
        double h, s, v; // NaN: a grey has no hue
    };
    const double nan = std::nan("");
    // In the orange row the largest channel is 1 and the smallest 0, with green halfway, which
    // gives 60 * 0.5 = 30 degrees. In the last row the spread is 0.25 under a maximum of 0.5, so
    // saturation is 0.5. Black has hue -1, unlike the other greys.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},  {0, 0, 1, 240, 1, 1},         {0, 1, 0, 120, 1, 1},  {1, 0, 1, 300, 1, 1},
        {0, 0, 0, -1, 0, 0}, {0.5, 0.5, 0.5, nan, 0, 0.5}, {1, 0.5, 0, 30, 1, 1}, {0.5, 0.25, 0.25, 0, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        const HsvColour hsv = ControlSupport::hsvFromRgb(RgbaColour{c.r, c.g, c.b, 1});
        // NaN compares unequal even to itself, so the grey row needs a test of its own.
        if (std::isnan(c.h))
            EXPECT_TRUE(std::isnan(hsv.h)) << c.r << c.g << c.b;
        else
            EXPECT_DOUBLE_EQ(hsv.h, c.h) << c.r << c.g << c.b;
        EXPECT_DOUBLE_EQ(hsv.s, c.s) << c.r << c.g << c.b;
        EXPECT_DOUBLE_EQ(hsv.v, c.v) << c.r << c.g << c.b;
        // And back, except black, whose hue marks "none".
        if (c.h >= 0 || std::isnan(c.h)) {
            // Greys get here through the isnan half of the condition, as NaN >= 0 is false. Their
            // saturation of 0 must bring the grey back whatever the hue.
            const RgbaColour rgb = ControlSupport::rgbFromHsv(hsv);
            EXPECT_NEAR(rgb.r, c.r, 1e-12);
            EXPECT_NEAR(rgb.g, c.g, 1e-12);
            EXPECT_NEAR(rgb.b, c.b, 1e-12);
            EXPECT_EQ(rgb.a, 1.0);
        }
    }
    // A hue of 360 reads as 0; a grey given saturation later reads as hue 0.
    const RgbaColour red = ControlSupport::rgbFromHsv(HsvColour{360, 1, 1});
    EXPECT_EQ(red.r, 1.0);
    EXPECT_EQ(red.g, 0.0);
    EXPECT_EQ(red.b, 0.0);
    const RgbaColour fromGrey = ControlSupport::rgbFromHsv(HsvColour{nan, 1, 1});
    EXPECT_EQ(fromGrey.r, 1.0);
    EXPECT_EQ(fromGrey.g, 0.0);

    // The union spans x 0 to 15 and y -5 to 10, which makes origin (0, -5) and size 15 by 15.
    EXPECT_EQ(ControlSupport::unionOfRects(Rect(0, 0, 10, 10), Rect(5, -5, 10, 10)), Rect(0, -5, 15, 15));
}

TEST_F(ColourPickerTest, HueRingTakesTouchesOnTheRing)
{
    // The image size sets the geometry: 160 across gives the ring an outer radius of 80, which the
    // positions below rely on.
    frame("huePickerBackground.png", 160, 160);
    frame("colourPicker.png", 10, 10);
    runScene();
    Node* target = holder();
    // The ring's centre is then (-10, 0), where the touch test measures from.
    ControlHuePicker* picker = ControlHuePicker::create(target, Vec2(-90, -80));
    ASSERT_NE(picker, nullptr);
    target->addChild(picker);
    // The parts are children of the target and not of the picker, so their positions are read in
    // the holder's space.
    EXPECT_EQ(picker->getBackground()->getParent(), target);
    // Before any hue is set the slider sits 80 left of the centre. Once setHue places it, the
    // distance is 65, as checked further down.
    EXPECT_EQ(picker->getSlider()->getPosition(), Vec2(-90, 0));

    struct Case {
        Vec2 local;
        bool taken;
        float hue;
    };
    // Hue is the angle from the centre plus 180 degrees: right is 0 + 180, below is -90 + 180 =
    // 90, above is 90 + 180 = 270. The half-unit distances bracket both edges of the ring, and the
    // point 30 away falls in its hole.
    const Case cases[] = {
        {Vec2(-10 + 70, 0), true, 180.0f},
        {Vec2(-10, -70), true, 90.0f},
        {Vec2(-10, 70), true, 270.0f},
        {Vec2(-10 + 59.5f, 0), true, 180.0f},
        {Vec2(-10, 79.5f), true, 270.0f},
        // The ring's bounds are exclusive: 59 and 80 are off it.
        {Vec2(-10 + 58.5f, 0), false, 0},
        {Vec2(-10, 80.5f), false, 0},
        {Vec2(-10 + 30, 0), false, 0},
    };
    for (const Case& c : cases) {
        // Starting from 0 makes a refused touch show as an unchanged hue. It comes before the
        // recorder listens, so only the touches are counted.
        picker->setHue(0);
        test::EventRecorder recorder;
        recorder.listen(picker);
        touchAt(c.local);
        releaseAt(c.local);
        // A taken touch reports once for its begin; the release adds no second change.
        EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), c.taken ? 1 : 0) << c.local.x << "," << c.local.y;
        EXPECT_NEAR(picker->getHue(), c.hue, 1e-3f) << c.local.x << "," << c.local.y;
        // Listeners are dropped while this pass's recorder is still alive, so they don't pile up
        // over the cases.
        picker->removeTargetWithActionForControlEvents(nullptr, nullptr, Ev::VALUE_CHANGED);
    }

    // Hue 90 puts the slider straight below the centre, 80 - 15 away.
    picker->setHue(90);
    // 90 / 360 = 0.25.
    EXPECT_FLOAT_EQ(picker->getHuePercentage(), 0.25f);
    EXPECT_NEAR(picker->getSlider()->getPositionX(), -10, 1e-3f);
    EXPECT_NEAR(picker->getSlider()->getPositionY(), -65, 1e-3f);

    // The point (60, 0) is 70 right of the centre, on the ring, and would give hue 180 if the
    // picker were enabled. The hue staying at 90 shows that the touch was refused.
    picker->setEnabled(false);
    EXPECT_EQ(picker->getSlider()->getOpacity(), 128);
    touchAt(Vec2(60, 0));
    releaseAt(Vec2(60, 0));
    EXPECT_FLOAT_EQ(picker->getHue(), 90.0f);
}

TEST_F(ColourPickerTest, SquareMapsTheMarkerToSaturationAndBrightness)
{
    // All three images share one size, whose half is the radius of 75 used by the touch test.
    for (const char* name : {"colourPickerBackground.png", "colourPickerOverlay.png", "colourPickerShadow.png"})
        frame(name, 150, 150);
    frame("colourPicker.png", 10, 10);
    runScene();
    Node* target = holder();
    // Circle centre (0, 0), radius 75; value box x -40..34, y -40..35.
    ControlSaturationBrightnessPicker* square = ControlSaturationBrightnessPicker::create(target, Vec2(-75, -75));
    ASSERT_NE(square, nullptr);
    target->addChild(square);
    // The value box is smaller than the circle. Saturation is 1 - (x + 40) / 75 and brightness is
    // (y + 40) / 75, so x = 34 gives 1/75 and y = 0 gives 40/75.
    EXPECT_EQ(square->getBoxSize(), 75);

    struct Case {
        const char* label;
        Vec2 begin;
        Vec2 move; // zero: no move
        bool taken;
        float saturation, brightness;
        Vec2 marker;
    };
    // The cases share one square and depend on their order: the refused touch at (74, 74), about
    // 105 from the centre, expects the values and marker left by the case before it. In the drag,
    // the marker stops at radius 75 while its value is clamped to the box edge at x = 34, hence
    // 1/75 again.
    const Case cases[] = {
        {"upper left of the box", Vec2(-40, 35), Vec2::ZERO, true, 1.0f, 1.0f, Vec2(-40, 35)},
        {"lower right of the box", Vec2(34, -40), Vec2::ZERO, true, 1.0f / 75, 0.0f, Vec2(34, -40)},
        {"outside the circle", Vec2(74, 74), Vec2::ZERO, false, 1.0f / 75, 0.0f, Vec2(34, -40)},
        {"dragged off the circle stays on its rim", Vec2(0, 0), Vec2(200, 0), true, 1.0f / 75, 40.0f / 75, Vec2(75, 0)},
    };
    for (const Case& c : cases) {
        test::EventRecorder recorder;
        recorder.listen(square);
        touchAt(c.begin);
        if (c.move != Vec2::ZERO)
            touchMoved(128 + c.move.x, 128 + c.move.y);
        // The release comes where the finger last was, which is the begin point when the case has
        // no move.
        releaseAt(c.move != Vec2::ZERO ? c.move : c.begin);
        // Begin and move each report a change and the release reports none, so a drag counts two
        // and a tap one.
        const int expected = c.taken ? (c.move != Vec2::ZERO ? 2 : 1) : 0;
        EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), expected) << c.label;
        EXPECT_NEAR(square->getSaturation(), c.saturation, 1e-4f) << c.label;
        EXPECT_NEAR(square->getBrightness(), c.brightness, 1e-4f) << c.label;
        EXPECT_LT(square->getSlider()->getPosition().distance(c.marker), 1e-3f) << c.label;
        square->removeTargetWithActionForControlEvents(nullptr, nullptr, Ev::VALUE_CHANGED);
    }

    // The background shows the hue alone: saturation 0.2 and brightness 0.3 don't dim the full
    // green.
    square->updateWithHSV(HsvColour{120, 0.2, 0.3});
    EXPECT_EQ(square->getBackground()->getColor(), Color3B(0, 255, 0));
    // Saturation 0.5 lies at -40 + 75 * 0.5 = -2.5, and brightness 0.5 gives the same on y.
    square->updateDraggerWithHSV(HsvColour{0, 0.5, 0.5});
    EXPECT_LT(square->getSlider()->getPosition().distance(Vec2(-2.5f, -2.5f)), 1e-3f);
    EXPECT_NEAR(square->getSaturation(), 0.5f, 1e-4f);

    square->setEnabled(false);
    EXPECT_EQ(square->getSlider()->getOpacity(), 128);
    test::EventRecorder recorder;
    recorder.listen(square);
    // The last drag case began at this same point and was taken, so a count of 0 comes from the
    // disabled state and not from the position.
    touchAt(Vec2(0, 0));
    releaseAt(Vec2(0, 0));
    EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), 0);
}

// Adds the sprite sheet that the compound picker loads its own parts from.
class ColourPickerSheetTest : public ColourPickerTest {
protected:
    // The picker's sheet: one white image, frames at fixed places.
    void writeSheet()
    {
        writeSolid("extensions/CCControlColourPickerSpriteSheet.png", 512, 256, 0xFFFFFFFFu);
        // Builds one frame entry. For colourPicker.png the rectangle reads "{{0,200},{10,10}}" and
        // the source size "{10,10}"; offset zero means that nothing was trimmed.
        auto entry = [&](const char* name, int x, int y, int w, int h) {
            const std::string rect = "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) +
                                     "," + std::to_string(h) + "}}";
            const std::string size = "{" + std::to_string(w) + "," + std::to_string(h) + "}";
            return dict(name, str("frame", rect) + str("offset", "{0,0}") + str("sourceSize", size));
        };
        // The three square parts share one rectangle, which works because the image is white
        // throughout. All rectangles must stay within 512 by 256: the rightmost ends at 360 + 150
        // = 510.
        const std::string frames =
            entry("menuColourPanelBackground.png", 0, 0, 196, 176) +
            entry("huePickerBackground.png", 200, 0, 160, 160) + entry("colourPickerBackground.png", 360, 0, 150, 150) +
            entry("colourPickerOverlay.png", 360, 0, 150, 150) + entry("colourPickerShadow.png", 360, 0, 150, 150) +
            entry("colourPicker.png", 0, 200, 10, 10);
        writePlist("extensions/CCControlColourPickerSpriteSheet.plist",
                   dict("frames", frames) +
                       dict("metadata", integer("format", 1) +
                                            str("textureFileName", "CCControlColourPickerSpriteSheet.png") +
                                            str("size", "{512,256}")));
    }
};

TEST_F(ColourPickerSheetTest, PartsDriveTheColour)
{
    // The sheet has to exist before create, which returns null when its images can't be found.
    writeSheet();
    runScene();
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    // The same spot as the holder's, so the local touch helpers measure from the picker's
    // position.
    picker->setPosition(Vec2(128, 128));
    scene->addChild(picker);
    EXPECT_EQ(picker->getContentSize(), Size(196, 176));
    test::EventRecorder recorder;
    recorder.listen(picker);

    // The square (centre (5, 15), box x -35..39, y -25..50): upper left of
    // the box is full saturation and brightness at hue 0.
    touchAt(Vec2(-35, 50));
    releaseAt(Vec2(-35, 50));
    EXPECT_TRUE(near(picker->getColor(), Color3B(255, 0, 0)));
    // The ring (centre (-10, 0)), straight below: hue 90.
    touchAt(Vec2(-10, -70));
    releaseAt(Vec2(-10, -70));
    // Hue 90 lies halfway between yellow at 60 and green at 120, so red is 0.5 * 255 = 127.5, cut
    // to 127.
    EXPECT_NEAR(picker->getHsv().h, 90.0, 1e-3);
    EXPECT_TRUE(near(picker->getColor(), Color3B(127, 255, 0)));
    // The square shows the pure hue.
    EXPECT_EQ(picker->getcolourPicker()->getBackground()->getColor(), Color3B(127, 255, 0));
    // One report for each of the two touches: a part's change reaches the listener once, not again
    // when the other part is updated.
    EXPECT_EQ(recorder.joined(), "256 256");

    // setColor moves both parts there and reports nothing.
    recorder.clear();
    picker->setColor(Color3B(255, 0, 0));
    EXPECT_DOUBLE_EQ(picker->getHsv().h, 0.0);
    EXPECT_DOUBLE_EQ(picker->getHsv().s, 1.0);
    EXPECT_DOUBLE_EQ(picker->getHsv().v, 1.0);
    EXPECT_FLOAT_EQ(picker->getHuePicker()->getHue(), 0.0f);
    // The marker returns to where the first touch put it, since full saturation and brightness
    // share that corner.
    EXPECT_LT(picker->getcolourPicker()->getSlider()->getPosition().distance(Vec2(-35, 50)), 1e-3f);
    EXPECT_EQ(recorder.joined(), "");

    // A grey has no hue: the ring shows 0, the colour stays grey.
    picker->setColor(Color3B(128, 128, 128));
    EXPECT_TRUE(std::isnan(picker->getHsv().h));
    // NaN would fail this comparison, so the ring holds a real 0 while the picker's own value
    // keeps the missing hue.
    EXPECT_FLOAT_EQ(picker->getHuePicker()->getHue(), 0.0f);

    picker->setEnabled(false);
    EXPECT_FALSE(picker->getHuePicker()->isEnabled());
    EXPECT_FALSE(picker->getcolourPicker()->isEnabled());
}

TEST_F(ColourPickerTest, PickersFailWithoutTheirImages)
{
    runScene();
    // The scene is passed as target, so a creator that failed after attaching some of its parts
    // would change this count.
    const std::size_t children = scene->getChildrenCount();
    EXPECT_EQ(ControlColourPicker::create(), nullptr);
    EXPECT_EQ(ControlHuePicker::create(scene, Vec2::ZERO), nullptr);
    EXPECT_EQ(ControlSaturationBrightnessPicker::create(scene, Vec2::ZERO), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), children);
}

} // namespace
} // namespace e2d

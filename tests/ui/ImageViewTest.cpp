// The image view: names resolved to files or sprite frames (the kind is
// sticky), sizing, scale-9 and insets, texture rectangles, programs,
// cloning, refused names, and images drawn and read back.

#include "ui/UIFixture.h"

#include "2d/sprites/SpriteFrame.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "renderer/GLProgramState.h"
#include "support/LogCapture.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/widgets/ImageView.h"

namespace e2d {
namespace {

using ui::ImageView;
using TextureType = ui::Widget::TextureType;

// Loads solid-colour images and atlas frames into image views, then checks both the reported state
// and the pixels drawn. SetUp writes the image files and registers the frames that the tests refer
// to by name, so a name can mean a file, a frame or both. Tests that read pixels call runScene
// first, put the view in the shared scene and run a frame before sampling. The others only query
// the view and its inner renderer.
class ImageViewTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before files are written and textures are loaded.
        if (IsSkipped())
            return;
        writeSolid("green.png", 20, 10, 0x00FF00FFu);
        writeSolid("both.png", 8, 8, 0x00FF00FFu);
        // Frames over the red and blue cells of the atlas; "both.png" is
        // also a file, drawn green.
        auto* cache = SpriteFrameCache::getInstance();
        // Red and blue lie 8 pixels apart in the atlas, so a frame that used the wrong rectangle
        // would show up as the wrong colour.
        cache->addSpriteFrame(SpriteFrame::create("atlas.png", Rect(0, 0, 8, 8)), "red-cell");
        cache->addSpriteFrame(SpriteFrame::create("atlas.png", Rect(0, 8, 8, 8)), "blue-cell");
        cache->addSpriteFrame(SpriteFrame::create("atlas.png", Rect(0, 0, 8, 8)), "both.png");
    }

    // Writes a w x h RGBA file in one colour, packed as 0xRRGGBBAA: 0x00FF00FF gives the bytes 0,
    // 255, 0, 255, which is opaque green.
    void writeSolid(const std::string& name, int w, int h, std::uint32_t colour)
    {
        fixtures::Pixels p;
        p.width = w;
        p.height = h;
        p.channels = 4;
        // Widening w first makes the whole product a size_t, so it is not computed in int.
        p.data.resize(size_t(w) * h * 4);
        for (size_t i = 0; i < p.data.size(); i += 4) {
            p.data[i] = std::uint8_t(colour >> 24);
            p.data[i + 1] = std::uint8_t(colour >> 16);
            p.data[i + 2] = std::uint8_t(colour >> 8);
            p.data[i + 3] = std::uint8_t(colour);
        }
        writeImage(name, p);
    }

    // The view drawn alone with its lower-left corner at (40, 40).
    std::uint32_t drawnCentre(ImageView* view)
    {
        // With the anchor at zero, the position is the lower-left corner and the centre lies at 40
        // plus half the size: (50, 45) for a 20 x 10 image.
        view->setAnchorPoint(Vec2::ZERO);
        view->setPosition(Vec2(40, 40));
        // The view stays in the scene afterwards, so it must have no parent yet, and a test that
        // calls this twice has to clear the scene in between.
        scene->addChild(view);
        runFrames(1);
        const Size size = view->getContentSize();
        return colourAt(40 + int(size.width / 2), 40 + int(size.height / 2));
    }
};

TEST_F(ImageViewTest, FreshViewAndFactory)
{
    ImageView* view = ImageView::create();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDescription(), "ImageView");
    EXPECT_FALSE(view->isScale9Enabled());
    EXPECT_EQ(view->getImageRenderer()->getRenderingType(), ui::Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(view->getRenderFile().type, 0);
    EXPECT_EQ(view->getRenderFile().file, "");
    EXPECT_NE(dynamic_cast<ImageView*>(ObjectFactory::getInstance()->createObject("ImageView")), nullptr);
}

// The type passed in is only a hint. A name known as just one kind resolves to that kind; a name
// known as both follows the kind the view resolved last. The steps therefore depend on their
// order: "both.png" is red after "red-cell" and green after "green.png".
TEST_F(ImageViewTest, NameKindIsFoundByLookUpAndSticks)
{
    struct Step {
        const char* name;
        TextureType passed;
        int type; // reported afterwards
        std::uint32_t centre;
    };
    // One view loads these in turn.
    const Step steps[] = {
        {"green.png", TextureType::PLIST, 0, 0x00FF00FFu}, // a file whatever type is passed
        {"red-cell", TextureType::LOCAL, 1, 0xFF0000FFu},  // a frame whatever type is passed
        {"both.png", TextureType::LOCAL, 1, 0xFF0000FFu},  // both: the frame, as last time
        {"green.png", TextureType::LOCAL, 0, 0x00FF00FFu},
        {"both.png", TextureType::PLIST, 0, 0x00FF00FFu}, // both: the file, as last time
    };
    runScene();
    ImageView* view = ImageView::create();
    ASSERT_NE(view, nullptr);
    view->setAnchorPoint(Vec2::ZERO);
    view->setPosition(Vec2(40, 40));
    scene->addChild(view);
    for (const Step& s : steps) {
        view->loadTexture(s.name, s.passed);
        EXPECT_EQ(view->getRenderFile().type, s.type) << s.name;
        EXPECT_EQ(view->getRenderFile().file, s.name);
        runFrames(1);
        // (43, 43) is 3 pixels inside the corner, so it falls within both the 8 x 8 frame and the
        // 20 x 10 file.
        EXPECT_EQ(colourAt(43, 43), s.centre) << s.name;
    }
}

TEST_F(ImageViewTest, EmptyOrUnknownNamesKeepTheImage)
{
    ImageView* view = ImageView::create("green.png");
    ASSERT_NE(view, nullptr);
    view->loadTexture("");
    // Capture starts after the empty name has been loaded, so the two lines counted below belong
    // to the unknown name and the null frame.
    test::LogCapture logCapture;
    view->loadTexture("nowhere.png");
    // The cast chooses the SpriteFrame overload; a bare nullptr would also convert to a string
    // parameter.
    view->loadTexture(static_cast<SpriteFrame*>(nullptr));
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    EXPECT_EQ(view->getRenderFile().file, "green.png");
    EXPECT_EQ(view->getContentSize(), Size(20, 10));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("nowhere.png"), std::string::npos);
}

TEST_F(ImageViewTest, SizeFollowsTheImageOrKeepsTheCustomSize)
{
    ImageView* view = ImageView::create("green.png");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), Size(20, 10));
    EXPECT_EQ(view->getVirtualRendererSize(), Size(20, 10));

    ImageView* sized = ImageView::create();
    ASSERT_NE(sized, nullptr);
    // With ignore-size off, the view holds a custom size of its own instead of following the
    // image.
    sized->ignoreContentAdaptWithSize(false);
    sized->loadTexture("green.png");
    EXPECT_EQ(sized->getCustomSize(), Size(20, 10)) << "the first image gives the custom size";
    sized->loadTexture("red-cell");
    EXPECT_EQ(sized->getContentSize(), Size(20, 10)) << "later images keep it";
    // The renderer still reports the 8 x 8 of the new frame while the view keeps 20 x 10.
    EXPECT_EQ(sized->getVirtualRendererSize(), Size(8, 8));

    sized->loadTexture(SpriteFrameCache::getInstance()->getSpriteFrameByName("blue-cell"));
    EXPECT_EQ(sized->getRenderFile().file, "red-cell") << "a frame object leaves the name";
}

TEST_F(ImageViewTest, ScaleNineInsetsAndTextureRect)
{
    ImageView* view = ImageView::create("green.png");
    ASSERT_NE(view, nullptr);
    // Set while scale-9 is still off, so it is accepted and gives the value that the later,
    // ignored call must leave alone.
    view->setTextureRect(Rect(0, 0, 10, 5));
    EXPECT_EQ(view->getImageRenderer()->getTextureRect(), Rect(0, 0, 10, 5));

    view->setScale9Enabled(true);
    EXPECT_EQ(view->getImageRenderer()->getRenderingType(), ui::Scale9Sprite::RenderingType::SLICE);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    view->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize()) << "refused while scale-9 is on";
    view->setTextureRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(view->getImageRenderer()->getTextureRect(), Rect(0, 0, 10, 5)) << "ignored while scale-9 is on";

    struct Case {
        Rect given, stored;
    };
    // An inset too large on one axis is replaced on that axis by 1 pixel at half the image's 20 x
    // 10: 40 wide gives x 10 and width 1, 40 high gives y 5 and height 1. The other axis keeps its
    // values.
    const Case cases[] = {
        {Rect(2, 2, 4, 4), Rect(2, 2, 4, 4)},
        {Rect(2, 2, 40, 4), Rect(10, 2, 1, 4)},
        {Rect(2, 2, 4, 40), Rect(2, 5, 4, 1)},
    };
    for (const Case& c : cases) {
        view->setCapInsets(c.given);
        EXPECT_EQ(view->getCapInsets(), c.stored);
    }
    // Ignore-size was on before scale-9 was enabled; the refused call in between did not disturb
    // the remembered value.
    view->setScale9Enabled(false);
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize()) << "the earlier ignore-size comes back";
}

TEST_F(ImageViewTest, ProgramStateAndBlendReachTheRenderer)
{
    ImageView* view = ImageView::create("green.png");
    ASSERT_NE(view, nullptr);
    GLProgramState* gray = ui::Widget::grayProgramStateFor(nullptr);
    ASSERT_NE(gray, nullptr);
    view->setGLProgramState(gray);
    EXPECT_EQ(view->getImageRenderer()->getGLProgramState(), gray);
    view->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(view->getImageRenderer()->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(view->getBlendFunc(), BlendFunc::ADDITIVE);
}

TEST_F(ImageViewTest, CloneShowsTheSameFrameWithoutTheName)
{
    runScene();
    ImageView* view = ImageView::create("red-cell");
    ASSERT_NE(view, nullptr);
    auto* copy = dynamic_cast<ImageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    // The copy reports an empty name and type 0, yet its 8 x 8 size and red centre show that the
    // frame itself was carried over.
    EXPECT_EQ(copy->getRenderFile().file, "");
    EXPECT_EQ(copy->getRenderFile().type, 0);
    EXPECT_EQ(copy->getVirtualRendererSize(), Size(8, 8));
    EXPECT_EQ(drawnCentre(copy), 0xFF0000FFu);
}

TEST_F(ImageViewTest, DrawnImageStretchesToItsSize)
{
    runScene();
    for (bool scale9 : {false, true}) {
        // drawnCentre leaves its view in the scene. Without this, the first pass's view would
        // still be drawn in the same place and could hide a failure of the second.
        scene->removeAllChildren();
        ImageView* view = ImageView::create("green.png");
        ASSERT_NE(view, nullptr);
        view->setScale9Enabled(scale9);
        // Ignore-size must be off for the 100 x 60 set next to replace the image's own 20 x 10.
        view->ignoreContentAdaptWithSize(false);
        view->setContentSize(Size(100, 60));
        EXPECT_EQ(drawnCentre(view), 0x00FF00FFu) << scale9;
        // The view covers (40..140, 40..100): this point and the next lie just inside opposite
        // corners, and (142, 102) lies just outside.
        EXPECT_EQ(colourAt(42, 42), 0x00FF00FFu) << scale9;
        EXPECT_EQ(colourAt(137, 97), 0x00FF00FFu) << scale9;
        EXPECT_EQ(colourAt(142, 102), 0x000000FFu) << scale9;
    }
}

} // namespace
} // namespace e2d

// The scene-graph helpers: finding children by name, sprites from Base64
// images (cached and not), and the screen capture written after a frame.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "2d/core/Utils.h"
#include "2d/layers/LayerColor.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "fixtures/ImageFixtures.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <chrono>
#include <thread>

namespace e2d {
namespace {

// Packs three bytes into 24 bits and emits them as four 6-bit letters. Absent bytes at the end
// count as zero and their letters become '=': {1, 2, 3, 4} gives "AQIDBA==".
std::string toBase64(const fixtures::Bytes& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned b0 = bytes[i];
        const unsigned b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const unsigned b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const unsigned triple = (b0 << 16) | (b1 << 8) | b2;
        out += kAlphabet[(triple >> 18) & 63];
        out += kAlphabet[(triple >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(triple >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[triple & 63] : '=';
    }
    return out;
}

// Alpha is 255 throughout, so premultiplying on load leaves the colour values as given.
fixtures::Bytes solidPng(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    fixtures::Pixels p;
    p.width = w;
    p.height = h;
    p.channels = 4;
    for (int i = 0; i < w * h; ++i)
        p.data.insert(p.data.end(), {r, g, b, 255});
    return fixtures::png(p);
}

TEST(FindChildTest, DirectChildFirstThenDepthFirst)
{
    Node* root = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    Node* deepInFirst = Node::create();
    deepInFirst->setName("target");
    Node* deepInSecond = Node::create();
    deepInSecond->setName("target");
    first->addChild(deepInFirst);
    second->addChild(deepInSecond);
    root->addChild(first);
    root->addChild(second);
    // Both targets sit one level down, and the one under the child added first wins.
    EXPECT_EQ(utils::findChild(root, "target"), deepInFirst);
    Node* direct = Node::create();
    direct->setName("target");
    // Added last, yet found first: the direct children are all compared before the search goes
    // deeper.
    root->addChild(direct);
    EXPECT_EQ(utils::findChild(root, "target"), direct);
    EXPECT_EQ(utils::findChild(root, ""), nullptr);
    EXPECT_EQ(utils::findChild(nullptr, "target"), nullptr);
    EXPECT_EQ(utils::findChild(root, "nobody"), nullptr);

    EXPECT_TRUE(utils::findChildren(*root, "nobody").empty());
    // The leading // searches at any depth, so both nested targets count along with the direct
    // child.
    EXPECT_EQ(utils::findChildren(*root, "//target").size(), 3u);
    // No frame runs in this test to empty the autorelease pool, so the nodes are freed here.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

class UtilsDirectorTest : public test::DirectorFixture {
protected:
    void TearDown() override
    {
        // A test may have ended the director by now, and this avoids using FileUtils in that case.
        if (Director::hasInstance())
            FileUtils::getInstance()->setWritablePath("");
        DirectorFixture::TearDown();
    }

    // Runs frames until done() or about thirty seconds have passed.
    template <typename Done> bool runUntil(Done done)
    {
        // done() is checked before each frame, so a condition already met runs none, and it is
        // called again for the result. It must therefore be repeatable. 3000 rounds of 10 ms give
        // the thirty seconds.
        for (int i = 0; i < 3000 && !done(); ++i) {
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    // Belongs to the fixture object, so it outlives the TearDown and SetUp calls a test makes
    // itself, and files written before them can still be checked.
    test::TempTree tree;
};

TEST_F(UtilsDirectorTest, SpritesFromBase64)
{
    // Unequal sides, so swapped width and height would show in the size check.
    const std::string red = toBase64(solidPng(3, 2, 255, 0, 0));
    Sprite* sprite = utils::createSpriteFromBase64(red.c_str());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("red"), nullptr) << "not cached";

    // The second argument is the key under which the texture goes into the director's cache.
    Sprite* cached = utils::createSpriteFromBase64Cached(red.c_str(), "red");
    ASSERT_NE(cached, nullptr);
    Texture2D* texture = director->getTextureCache()->getTextureForKey("red");
    EXPECT_EQ(cached->getTexture(), texture);
    // The second call reuses the texture whatever text it gets.
    const std::string blue = toBase64(solidPng(5, 5, 0, 0, 255));
    // The blue image is 5 by 5, so a size of 3 by 2 shows that its text was not used.
    Sprite* again = utils::createSpriteFromBase64Cached(blue.c_str(), "red");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTexture(), texture);
    EXPECT_EQ(again->getContentSize(), Size(3, 2));

    // Covers text that is not Base64, valid Base64 whose bytes are no image, and null. The cached
    // variant must also leave no entry under its key after a failure.
    EXPECT_EQ(utils::createSpriteFromBase64("!!!"), nullptr);
    EXPECT_EQ(utils::createSpriteFromBase64(toBase64({1, 2, 3, 4}).c_str()), nullptr);
    EXPECT_EQ(utils::createSpriteFromBase64(nullptr), nullptr);
    EXPECT_EQ(utils::createSpriteFromBase64Cached("!!!", "bad"), nullptr);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("bad"), nullptr);
}

TEST_F(UtilsDirectorTest, CaptureWritesAnUprightImageOfTheScreen)
{
    // Red over the top half, black below.
    Scene* scene = Scene::create();
    director->setClearColor(Color4F(0, 0, 0, 1));
    LayerColor* top = LayerColor::create(Color4B(255, 0, 0, 255), 256, 128);
    // Node y grows upwards, so a layer 128 high placed at y 128 fills the upper half of the
    // 256-pixel screen.
    top->setPosition(Vec2(0, 128));
    scene->addChild(top);
    director->runWithScene(scene);
    runFrames(1);

    FileUtils::getInstance()->setWritablePath(tree.root());
    struct Result {
        int calls = 0;
        bool succeeded = false;
        std::string file;
    } result;
    // Holds result by reference, so result has to stay alive until the callback has run. Assigning
    // a new Result later resets the same object.
    auto record = [&result](bool ok, const std::string& file) {
        ++result.calls;
        result.succeeded = ok;
        result.file = file;
    };
    utils::captureScreen(record, "shot.png");
    utils::captureScreen(record, "dropped.png"); // waits behind the first: dropped
    ASSERT_TRUE(runUntil([&] { return result.calls > 0; }));
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.file, tree.path("shot.png"));
    // Two more frames give the second request time to answer if it had been queued after all.
    runFrames(2);
    EXPECT_EQ(result.calls, 1);
    EXPECT_FALSE(test::TempTree::exists(tree.path("dropped.png")));

    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(result.file));
    EXPECT_EQ(image->getWidth(), 256);
    EXPECT_EQ(image->getHeight(), 256);
    // Written as RGB: row 0 is the top of the screen.
    const int channels = image->hasAlpha() ? 4 : 3;
    const unsigned char* firstRow = image->getData();
    // Skips 255 full rows: with 3 channels that is 255 * 256 * 3 = 195840 bytes. An upside-down
    // capture would have black in the first row and red in this one.
    const unsigned char* lastRow = image->getData() + size_t(255) * 256 * channels;
    EXPECT_EQ(firstRow[0], 255);
    EXPECT_EQ(firstRow[1], 0);
    EXPECT_EQ(lastRow[0], 0);
    image->release();

    // A name that would leave the writable path is refused.
    result = Result();
    // The refusal still reaches the callback, with the name as it was passed and not a resolved
    // path.
    utils::captureScreen(record, "../escape.png");
    ASSERT_TRUE(runUntil([&] { return result.calls > 0; }));
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.file, "../escape.png");
}

// A capture the director ends before answering: one whose frame was read is
// written, one still waiting for its frame is not; either says so in one
// line naming the file, and no callback runs.
TEST_F(UtilsDirectorTest, ACaptureTheDirectorEndsBeforeAnsweringIsToldInTheLog)
{
    const struct {
        const char* name;
        int framesBeforeTheEnd;
        bool written;
        const char* line;
    } cases[] = {
        {"read, not answered", 1, true, "\" written as the director ended; its callback is not run"},
        {"waiting for its frame", 0, false,
         "\" not written: the director ended before the frame it waited for was drawn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already run once for this test, and the second case follows an ended director.
        // Tearing down first gives every case a fresh one, and GoogleTest's own TearDown handles
        // the last.
        TearDown();
        SetUp();
        director->runWithScene(Scene::create());
        // Brings the scene on screen before the request, so the frames counted in the case are
        // those after it.
        runFrames(1);
        FileUtils::getInstance()->setWritablePath(tree.root());
        // Gives end-1.png and end-0.png. Both cases share one tree, so a common name would let the
        // first file pass for the second.
        const std::string file = std::string("end-") + std::to_string(c.framesBeforeTheEnd) + ".png";
        test::LogCapture logCapture;
        int calls = 0;
        utils::captureScreen([&](bool, const std::string&) { ++calls; }, file);
        // One frame is enough to read the pixels but not to run the callback; with none, the
        // request is still waiting when the director ends.
        if (c.framesBeforeTheEnd > 0)
            runFrames(c.framesBeforeTheEnd);
        // The end is carried out by the following mainLoop, which therefore has to run before the
        // log capture stops.
        director->end();
        director->mainLoop();
        logCapture.stop();
        const std::vector<std::string> lines = logCapture.lines();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(test::TempTree::exists(tree.path(file)), c.written);
        // Each comparison adds 0 or 1, so this counts the lines that name the file; a second
        // message for one capture would fail.
        int named = 0;
        for (const std::string& line : lines)
            named += line.find("captureScreen: \"") != std::string::npos && line.find(file) != std::string::npos;
        EXPECT_EQ(named, 1);
        // The expected text opens with the quote that closes the file name, so joining the two
        // checks name and outcome together, whatever directory is printed before them.
        bool said = false;
        for (const std::string& line : lines)
            said = said || line.find(file + c.line) != std::string::npos;
        EXPECT_TRUE(said) << (lines.empty() ? std::string("no line") : lines.back());
    }
}

} // namespace
} // namespace e2d

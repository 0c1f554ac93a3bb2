/*
 * Runs a real director on the shared headless GL context and checks what its frames do: the events
 * they send, the time steps they pass on, the scenes they switch and the pixels they leave. Scene
 * changes and restarts are requests that a later loop carries out, so the tests make the call, run
 * a frame and then look. runFrames goes through the frame driver, while mainLoop with a step gives
 * a test exact control of the time. RecordingScene, FrameProbe and the fixture's event list
 * collect what happened, in order, for comparison with an expected list.
 */
#include "2d/core/DirectorFixture.h"

#include "2d/core/Camera.h"
#include "2d/core/CameraBackgroundColorBrush.h"
#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/LabelAtlas.h"
#include "base/GLCalls.h"
#include "base/Scheduler.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"
#include "renderer/Texture2D.h"

#include <string>
#include <vector>

namespace e2d {
namespace {

using test::DirectorFixture;

// Each callback runs the Scene version first and logs afterwards, so the log gives the order in
// which the callbacks finished.
class RecordingScene : public Scene {
public:
    // The scene keeps the log pointer without owning it, so the log must outlive the last
    // callback. Tests declare it before the scenes for that reason.
    static RecordingScene* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* scene = new RecordingScene();
        scene->init();
        scene->_label = name;
        scene->_log = log;
        scene->autorelease();
        return scene;
    }
    void onEnter() override
    {
        Scene::onEnter();
        _log->push_back(_label + ".enter");
    }
    void onExit() override
    {
        Scene::onExit();
        _log->push_back(_label + ".exit");
    }
    void cleanup() override
    {
        Scene::cleanup();
        _log->push_back(_label + ".cleanup");
    }

private:
    std::string _label;
    // Null until create fills it in. The callbacks use it unchecked, so a RecordingScene has to
    // come from create.
    std::vector<std::string>* _log = nullptr;
};

// Records the time step of every per-frame update it gets.
struct RefPtrHold {
    // Pairs one retain with one release, which keeps a scene alive over frames in which the
    // director does not hold it. Do not copy a holder: the copy would release without having
    // retained.
    explicit RefPtrHold(Scene* s) : scene(s) { scene->retain(); }
    ~RefPtrHold() { scene->release(); }
    operator Scene*() const { return scene; }
    Scene* scene;
};

// The tests put probes on the stack and give the scheduler their address, so each must be
// unscheduled before its test returns. The number of steps doubles as the number of updates
// received.
class FrameProbe : public Ref {
public:
    void update(float dt) { steps.push_back(dt); }
    std::vector<float> steps;
};

class DirectorTest : public DirectorFixture {
protected:
    // The listener keeps the name pointer, not a copy of the text, so pass a string that outlives
    // it, such as the Director constants. It also captures the fixture, whose event list it
    // appends to.
    void listen(const char* name)
    {
        director->getEventDispatcher()->addCustomEventListener(name,
                                                               [this, name](EventCustom*) { events.push_back(name); });
    }
    void listenToFrameEvents()
    {
        for (const char* name : {Director::EVENT_BEFORE_UPDATE, Director::EVENT_AFTER_UPDATE,
                                 Director::EVENT_BEFORE_DRAW, Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW})
            listen(name);
    }
    std::vector<std::string> events;
};

TEST_F(DirectorTest, ThreeFramesSendTheFrameEventsInOrder)
{
    listenToFrameEvents();
    listen(Director::EVENT_BEFORE_SET_NEXT_SCENE);
    listen(Director::EVENT_AFTER_SET_NEXT_SCENE);
    director->runWithScene(Scene::create());
    EXPECT_EQ(runFrames(3), 3);
    const std::vector<std::string> frame = {"director_before_update", "director_after_update", "director_before_draw",
                                            "director_after_visit", "director_after_draw"};
    // The first frame has two more events than the others, because the scene given to runWithScene
    // becomes the running one inside it, after the update and before the visit. Three frames make
    // 7 + 5 + 5 = 17 events.
    std::vector<std::string> expected = {"director_before_update",
                                         "director_after_update",
                                         "director_before_draw",
                                         "director_before_set_next_scene",
                                         "director_after_set_next_scene",
                                         "director_after_visit",
                                         "director_after_draw"};
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(events, expected);
    EXPECT_EQ(director->getTotalFrames(), 3u);
}

TEST_F(DirectorTest, TimeStepIsZeroAfterStartAndAfterResume)
{
    FrameProbe probe;
    std::vector<float>& steps = probe.steps;
    director->getScheduler()->scheduleUpdate(&probe, 0, false);
    director->runWithScene(Scene::create());
    runFrames(2);
    director->pause();
    // No frame runs between pause and resume, so it is the resume itself that makes the next step
    // zero.
    director->resume();
    runFrames(2);
    // Negative steps from a caller count as 0.
    director->mainLoop(-1.0f);
    // Two frames after the start, two after the resume and one direct loop make five steps.
    // Indices 0 and 2 are the first frames after start and resume, 4 is the negative step.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0], 0.0f);
    EXPECT_GT(steps[1], 0.0f);
    EXPECT_EQ(steps[2], 0.0f);
    EXPECT_GT(steps[3], 0.0f);
    EXPECT_EQ(steps[4], 0.0f);
    director->getScheduler()->unscheduleUpdate(&probe);
}

TEST_F(DirectorTest, PauseDrawsWithoutUpdating)
{
    FrameProbe probe;
    director->getScheduler()->scheduleUpdate(&probe, 0, false);
    auto updates = [&] { return static_cast<int>(probe.steps.size()); };
    director->runWithScene(Scene::create());
    runFrames(1);
    ASSERT_EQ(updates(), 1);
    // Listening starts after the first frame, so the list below holds events of paused frames
    // alone.
    listenToFrameEvents();
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    // The driver counts its interval in ticks of 1/60 s: 0.25 s * 60 = 15.
    EXPECT_EQ(FrameDriver::getInstance()->getInterval(), 15);
    runFrames(2);
    EXPECT_EQ(updates(), 1);
    // Two paused frames with three events each; the update pair is missing from both.
    EXPECT_EQ(events,
              (std::vector<std::string>{"director_before_draw", "director_after_visit", "director_after_draw",
                                        "director_before_draw", "director_after_visit", "director_after_draw"}));
    director->resume();
    runFrames(1);
    EXPECT_EQ(updates(), 2);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    director->getScheduler()->unscheduleUpdate(&probe);
}

TEST_F(DirectorTest, SceneStackTable)
{
    std::vector<std::string> log;
    auto scene = [&](const char* name) { return RecordingScene::create(name, &log); };
    // Held here: both are used in later steps than the one they are made in.
    RefPtrHold a(scene("A"));
    RefPtrHold e(scene("E"));
    // One row of the table: a call on the director, what the scenes log up to the end of the next
    // frame, and the stack size after that frame.
    struct Step {
        std::function<void()> operation;
        std::vector<std::string> afterNextFrame;
        std::size_t stackSize;
    };
    // The rows build on each other, so their order matters: each starts with the stack the
    // previous one left. A scene covered by a push exits without cleanup, because it can come
    // back, while a popped or replaced scene gets exit and then cleanup.
    const std::vector<Step> steps = {
        {[&] { director->runWithScene(a); }, {"A.enter"}, 1},
        {[&] { director->pushScene(scene("B")); }, {"A.exit", "B.enter"}, 2},
        {[&] { director->popScene(); }, {"B.exit", "B.cleanup", "A.enter"}, 1},
        {[&] { director->replaceScene(scene("C")); }, {"A.exit", "A.cleanup", "C.enter"}, 1},
        // Two replacements before a frame: the first never runs.
        {[&] {
             // D is cleaned up as soon as E takes its place, which is why its cleanup comes before
             // C's exit. It has no enter or exit in the log.
             director->replaceScene(scene("D"));
             director->replaceScene(e);
         },
         {"D.cleanup", "C.exit", "C.cleanup", "E.enter"},
         1},
        {[&] {
             // F goes on the stack but is covered by G before a frame runs, so it does not enter.
             // The stack is then E, F, G.
             director->pushScene(scene("F"));
             director->pushScene(scene("G"));
         },
         {"E.exit", "G.enter"},
         3},
        // Back to the root: F (never entered) is cleaned up now, G at the switch.
        {[&] { director->popToRootScene(); }, {"F.cleanup", "G.exit", "G.cleanup", "E.enter"}, 1},
        // A level at or above the stack size does nothing.
        {[&] { director->popToSceneStackLevel(5); }, {}, 1},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Cleared before the operation and not after it, so that entries logged inside the call
        // itself, such as F's cleanup, count as well.
        log.clear();
        steps[i].operation();
        runFrames(1);
        EXPECT_EQ(log, steps[i].afterNextFrame);
        EXPECT_EQ(director->getSceneStackSize(), steps[i].stackSize);
    }
    EXPECT_EQ(director->getRunningScene(), e);
    // Popping the last scene ends the director at the next loop.
    director->popScene();
    director->mainLoop();
    EXPECT_FALSE(Director::hasInstance());
}

TEST_F(DirectorTest, PopsOnEmptyStacksAreRefused)
{
    director->popScene(); // nothing pushed: refused, director stays
    director->mainLoop();
    // The pops below go through this pointer, so the test stops here if the director is gone.
    ASSERT_TRUE(Director::hasInstance());
    director->popMatrix(MatrixStackType::MODELVIEW);
    director->popMatrix(MatrixStackType::TEXTURE);
    director->popProjectionMatrix(0);
    director->popProjectionMatrix(3);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
    Mat4 t;
    Mat4::createTranslation(10, 0, 0, &t);
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->multiplyMatrix(MatrixStackType::MODELVIEW, t);
    // Element 12 holds the x translation. It reads 10 while the pushed matrix is on top and 0
    // after the pop, so the refused pops above left the bottom matrix in place.
    EXPECT_FLOAT_EQ(director->getMatrix(MatrixStackType::MODELVIEW).m[12], 10.0f);
    director->popMatrix(MatrixStackType::MODELVIEW);
    EXPECT_FLOAT_EQ(director->getMatrix(MatrixStackType::MODELVIEW).m[12], 0.0f);
    EXPECT_FLOAT_EQ(director->getMatrix(static_cast<MatrixStackType>(7)).m[12], 0.0f);
}

TEST_F(DirectorTest, ProjectionsAndPointConversion)
{
    Size win = director->getWinSize();
    EXPECT_FLOAT_EQ(win.width, 256.0f);
    // 256 / 1.1547005 is about 221.7.
    EXPECT_NEAR(director->getZEye(), 256.0f / 1.1547005f, 1e-3);
    int changes = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                           [&](EventCustom*) { ++changes; });
    director->setProjection(Director::Projection::TWO_D);
    // The event is sent inside setProjection; no frame has to run first.
    EXPECT_EQ(changes, 1);
    // The incoming point counts y from the top and the result counts it from the bottom, so (0, 0)
    // becomes (0, 256) and (256, 256) becomes (256, 0).
    Vec2 topLeft = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3);
    EXPECT_NEAR(topLeft.y, 256.0f, 1e-3);
    Vec2 bottomRight = director->convertToGL(Vec2(256, 256));
    EXPECT_NEAR(bottomRight.x, 256.0f, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0.0f, 1e-3);
    director->setProjection(Director::Projection::THREE_D);
    // There and back under the perspective projection must give the starting point again, within a
    // wider tolerance than the checks above.
    Vec2 centre = director->convertToUI(director->convertToGL(Vec2(128, 128)));
    EXPECT_NEAR(centre.x, 128.0f, 1e-2);
    EXPECT_NEAR(centre.y, 128.0f, 1e-2);
    EXPECT_EQ(changes, 2);
}

TEST_F(DirectorTest, ACameraBrushClearColourReadsBack)
{
    Scene* scene = Scene::create();
    scene->getDefaultCamera()->setBackgroundBrush(
        CameraBackgroundBrush::createColorBrush(Color4F(0.0f, 1.0f, 0.0f, 0.5f), 1.0f));
    // Blue, so that a brush that painted nothing could not be mistaken for the green one.
    director->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    director->runWithScene(scene);
    runFrames(1);
    // The brush paints the scene's viewport opaque green over the blue clear.
    EXPECT_TRUE(test::GLTestContext::near(pixel(128, 128), 0x00FF00FFu)) << std::hex << pixel(128, 128);
    // Without a running scene only the clear colour remains.
    director->getRunningScene()->getDefaultCamera()->setBackgroundBrush(CameraBackgroundBrush::createNoneBrush());
    // The scene keeps running, but its brush now paints nothing, so the pixel shows the blue clear
    // colour.
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixel(128, 128), 0x0000FFFFu)) << std::hex << pixel(128, 128);
}

TEST_F(DirectorTest, DefaultCameraFollowsTheProjection)
{
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    runFrames(1);
    Camera* camera = scene->getDefaultCamera();
    ASSERT_EQ(scene->getCameras().size(), 1u);
    EXPECT_EQ(Camera::getDefaultCamera(), camera);
    EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE);
    // The far plane lies 128 behind the eye distance: about 221.7 + 128 = 349.7.
    EXPECT_NEAR(camera->getFarPlane(), director->getZEye() + 128.0f, 1e-3);
    director->setProjection(Director::Projection::TWO_D);
    // The camera has changed already, without a frame in between.
    EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
    // project and projectGL differ only in y.
    Vec2 a = camera->project(Vec3(10, 20, 0));
    Vec2 b = camera->projectGL(Vec3(10, 20, 0));
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, 256.0f - b.y, 1e-3);
}

// Lit pixels (not the black background) in the bottom-left corner, where the
// statistics labels stack up.
int litPixelsInStatsCorner()
{
    // The loop counts y from the bottom and readPixelRGBA from the top, so y = 0 reads row 255 of
    // 256. The 66 rows make room for three labels 22 apart.
    int lit = 0;
    for (int y = 0; y < 66; ++y)
        for (int x = 0; x < 120; ++x)
            if (!test::GLTestContext::near(
                    test::GLTestContext::get()->readPixelRGBA(x, test::GLTestContext::kHeight - 1 - y), 0x000000FFu, 8))
                ++lit;
    return lit;
}

TEST_F(DirectorTest, StatisticsLabelsShowTheirTexts)
{
    director->setDisplayStats(true);
    director->runWithScene(Scene::create());
    runFrames(1);
    ASSERT_NE(director->getStatsLabel(0), nullptr);
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/cc_fps_images"), nullptr);
    // rfind with position 0 can match just at the start, so a result of 0 means the text begins
    // with this prefix.
    EXPECT_EQ(director->getStatsText(1).rfind("GL calls:", 0), 0u);
    EXPECT_EQ(director->getStatsText(2).rfind("GL verts:", 0), 0u);
    EXPECT_EQ(director->getStatsLabel(1)->getString(), director->getStatsText(1));
    EXPECT_EQ(director->getStatsLabel(2)->getPosition(), Vec2(0, 44));
    EXPECT_EQ(director->getStatsLabel(1)->getPosition(), Vec2(0, 22));
    EXPECT_GT(litPixelsInStatsCorner(), 100);
    // 30 frames (the first had a zero step) over 0.51 s show 58.8 frames per second.
    const float step = 0.51f / 29.0f;
    // With the frame above this makes 29 frames and 28 * 0.51 / 29 = 0.492 s, which is still too
    // early for a new figure. The next loop brings 30 frames and 0.51 s, and 30 / 0.51 = 58.8.
    for (int i = 0; i < 28; ++i)
        director->mainLoop(step);
    EXPECT_EQ(director->getStatsText(0), "00.0");
    director->mainLoop(step);
    // Just the start is compared, since what follows the slash is not worked out here.
    EXPECT_EQ(director->getStatsText(0).substr(0, 7), "58.8 / ");
    EXPECT_EQ(director->getStatsLabel(0)->getString(), director->getStatsText(0));

    director->setDisplayStats(false);
    // The frame buffer keeps the last picture, so one more frame has to run before the labels are
    // gone from it.
    director->mainLoop(0.017f);
    EXPECT_EQ(litPixelsInStatsCorner(), 0);
}

TEST_F(DirectorTest, StatisticsLabelsRebuildOnANewContentScale)
{
    director->setDisplayStats(true);
    director->runWithScene(Scene::create());
    runFrames(1);
    LabelAtlas* first = director->getStatsLabel(0);
    ASSERT_NE(first, nullptr);
    // The same content scale rebuilds nothing; a new one rebuilds at the next shown frame.
    director->setContentScaleFactor(1.0f);
    director->mainLoop(0.017f);
    // The same pointer shows that the label was kept and not made again.
    EXPECT_EQ(director->getStatsLabel(0), first);
    const std::string calls = director->getStatsText(1);
    director->setContentScaleFactor(2.0f);
    director->mainLoop(0.017f);
    // Fetched again after the rebuild instead of reusing the earlier pointer, which may no longer
    // name a live label.
    LabelAtlas* rebuilt = director->getStatsLabel(1);
    ASSERT_NE(rebuilt, nullptr);
    // At a content scale of 2 the label is drawn at 1 / 2 and its height above the bottom goes
    // from 22 to 22 / 2 = 11, so it keeps its size and place in texture pixels.
    EXPECT_FLOAT_EQ(rebuilt->getScale(), 0.5f);
    EXPECT_EQ(rebuilt->getPosition(), Vec2(0, 11));
    // The cells stay 12 x 32 texture pixels whatever the scale.
    EXPECT_EQ(rebuilt->getItemsPerRow(), 83);
    EXPECT_EQ(rebuilt->getString().rfind("GL calls:", 0), 0u);
    // The cache entry must be the texture the new labels use, not one left from the old scale.
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("/cc_fps_images"), rebuilt->getTexture());
    director->setDisplayStats(false);
    director->setContentScaleFactor(1.0f);
}

TEST_F(DirectorTest, RestartResetsAtTheNextLoopAndKeepsRunning)
{
    std::vector<std::string> log;
    director->runWithScene(RecordingScene::create("A", &log));
    runFrames(1);
    int resets = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_RESET, [&](EventCustom*) { ++resets; });
    // Put in to be missed later: the lookups after the reset must no longer find either entry.
    AnimationCache::getInstance()->addAnimation(Animation::create(), "walk");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("frame.png", Rect(0, 0, 4, 4)), "f1");
    director->restart();
    EXPECT_EQ(director->getRunningScene() != nullptr, true); // nothing happens inside the call
    // The restart is carried out here: the scene exits and is cleaned up, the reset event goes out
    // once, and the director stays valid with no running scene.
    director->mainLoop();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.exit", "A.cleanup"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_TRUE(director->isValid());
    EXPECT_NE(director->getTextureCache(), nullptr);
    // The engine's caches went with the reset.
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), nullptr);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("f1"), nullptr);
    EXPECT_EQ(FontAtlasCache::size(), 0u);
    // Frames without a scene still run.
    unsigned before = director->getTotalFrames();
    director->mainLoop(0.01f);
    EXPECT_EQ(director->getTotalFrames(), before + 1);
    // The global configuration creates what it is asked for.
    EXPECT_TRUE(director->getGlobalConfig("DEFAULT_FONT_NAME").isNull());
    director->setGlobalConfig("DEFAULT_FONT_NAME", Value("sans"));
    EXPECT_EQ(director->getGlobalConfig("DEFAULT_FONT_NAME").asString(), "sans");
}

TEST_F(DirectorTest, StoppedDirectorStoresIntervalsWithoutStarting)
{
    director->stopAnimation();
    director->setAnimationInterval(0.05f);
    // Setting an interval on a stopped director stores it but does not make the director valid
    // again, so the loop below counts no frame.
    EXPECT_FALSE(director->isValid());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.05f);
    unsigned before = director->getTotalFrames();
    director->mainLoop(0.01f);
    EXPECT_EQ(director->getTotalFrames(), before);
    director->startAnimation();
    // startAnimation hands the stored interval to the driver: 0.05 s * 60 = 3 ticks.
    EXPECT_EQ(FrameDriver::getInstance()->getInterval(), 3);
}

} // namespace
} // namespace e2d

namespace e2d {
namespace {

// The frame clears the surface once (its depth and stencil part only when a
// draw tests them); the default camera's depth brush draws
// only when something drew since that clear (a later camera's pass), and the
// pixels are the same either way.
struct FrameClearCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    bool secondCamera;
    std::vector<int> draws; // index counts of the frame's draws
};

class FrameClearTest : public DirectorFixture, public ::testing::WithParamInterface<FrameClearCase> {};

// Stretches a texture of one pixel to 32 by 32. The colour is read with red in the top byte:
// 0xFF0000FF gives the bytes FF, 00, 00, FF, an opaque red.
Sprite* solidSprite(uint32_t rgba, float x, float y)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                              static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
    auto* texture = new Texture2D();
    texture->initWithData(bytes, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1));
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Gives up the reference from new; the sprite holds its own.
    texture->release();
    sprite->setScale(32);
    sprite->setPosition(x, y);
    return sprite;
}

TEST_P(FrameClearTest, OneClearAndTheDepthBrushOnlyWhereItWritesSomething)
{
    const FrameClearCase& c = GetParam();
    director->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    Scene* scene = Scene::create();
    scene->addChild(solidSprite(0xFF0000FF, 64, 64));
    if (c.secondCamera) {
        Camera* camera = Camera::create();
        // The flag matches the mask of the second sprite, so this camera draws that sprite and the
        // default camera leaves it out.
        camera->setCameraFlag(2);
        scene->addChild(camera);
        Sprite* other = solidSprite(0x00FF00FF, 192, 64);
        other->setCameraMask(2);
        scene->addChild(other);
    }
    director->runWithScene(scene);
    // The scene switch happens in this frame, outside the count, so that the counted frame is an
    // ordinary one.
    runFrames(1);
    GLCallCounter::reset();
    GLCallCounter::setEnabled(true);
    runFrames(1);
    GLCallCounter::setEnabled(false);
    // The second camera's depth brush is the frame's first draw that tests
    // depth: the depth and stencil part of the clear runs just before it.
    EXPECT_EQ(GLCallCounter::count(GLCall::Clear), c.secondCamera ? 2u : 1u);
    // With one camera nothing tests depth, so that part of the clear is still waiting when the
    // frame ends.
    EXPECT_EQ(glc::isDepthStencilClearHeld(), !c.secondCamera);
    // A quad takes 6 indices. One camera gives a single sprite, {6}; two give the first sprite,
    // the second camera's depth brush and the second sprite, {6, 6, 6}.
    EXPECT_EQ(GLCallCounter::drawElementCounts(), c.draws);
    // y from the top: the sprites sit 64 pixels above the bottom.
    const int row = test::GLTestContext::kHeight - 64;
    EXPECT_TRUE(test::GLTestContext::near(pixel(64, row), 0xFF0000FFu)) << std::hex << pixel(64, row);
    EXPECT_TRUE(test::GLTestContext::near(pixel(192, row), c.secondCamera ? 0x00FF00FFu : 0x0000FFFFu))
        << std::hex << pixel(192, row);
    // Neither sprite reaches this point, so it must show the clear colour in both cases. That
    // would fail if a depth brush wrote colour.
    EXPECT_TRUE(test::GLTestContext::near(pixel(128, 10), 0x0000FFFFu)) << std::hex << pixel(128, 10);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameClearTest,
                         ::testing::Values(FrameClearCase{"OneCamera", false, {6}},
                                           FrameClearCase{"TwoCameras", true, {6, 6, 6}}),
                         [](const ::testing::TestParamInfo<FrameClearCase>& info) { return info.param.name; });

} // namespace
} // namespace e2d

// The video player on real streams: a two-second clip encoded by the tests
// (red for the first second, blue for the second, a tone throughout) plays
// on a fake clock while its pictures are read back from the screen; seeking,
// pausing, stopping, playing again after the end, scaling, full screen, the
// player's controls worked by fingers on the picture, the native frame, and
// sources that cannot be played. The decoder works on its
// own thread, so every wait runs frames until the view shows what is awaited
// (or a generous deadline passes).

#include "ui/UIFixture.h"

#include "2d/core/Utils.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"
#include "fixtures/VideoFixtures.h"
#include "platform/linux/VideoViewLinux.h"
#include "renderer/images/Image.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "ui/views/VideoPlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace e2d {
namespace {

using experimental::ui::VideoPlayer;

constexpr double kFrame = 1.0 / 25.0;

class VideoPlayerTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        static const std::string clip = test::video::clipBytes(test::video::ClipSpec(), &clipError);
        ASSERT_FALSE(clip.empty()) << "the test clip cannot be encoded: " << clipError;
        clipData = clip;
        tree.write("clip.mp4", clip);
        VideoViewLinux::setClock([this] { return clock; });
        logCapture.emplace();
    }

    void TearDown() override
    {
        logCapture.reset();
        if (scene)
            scene->removeAllChildren();
        PoolManager::getInstance()->getCurrentPool()->clear();
        VideoViewLinux::setClock(nullptr);
        UIFixture::TearDown();
    }

    VideoPlayer* makePlayer()
    {
        runScene();
        VideoPlayer* player = VideoPlayer::create();
        EXPECT_NE(player, nullptr);
        player->setContentSize(Size(80, 40));
        player->setAnchorPoint(Vec2::ZERO);
        player->setPosition(Vec2(30, 50));
        player->addEventListener([this](Ref*, VideoPlayer::EventType event) {
            static const char* const names[] = {"started", "paused", "stopped", "completed", "failed"};
            events.push_back(names[static_cast<int>(event)]);
            if (onEvent)
                onEvent(event);
        });
        scene->addChild(player);
        return player;
    }

    static VideoViewLinux* nativeOf(VideoPlayer* player)
    {
        return static_cast<VideoViewLinux*>(player->getNativeView());
    }

    // Runs frames until `done` holds; false after 20 seconds of waiting.
    bool waitFor(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            runFrames(1);
        }
        runFrames(1);
        return true;
    }

    // Moves the fake clock on and waits until the picture due then is on show.
    bool advanceTo(VideoPlayer* player, double position)
    {
        clock = start + position;
        return waitFor([&] { return nativeOf(player)->getShownFrameTime() >= position - kFrame - 1e-6; });
    }

    // The source is open and its first picture on show.
    bool opened(VideoPlayer* player)
    {
        return waitFor([&] { return nativeOf(player)->getShownFrameTime() >= 0.0 || nativeOf(player)->hasFailed(); });
    }

    bool hasEvent(const char* name) const { return std::find(events.begin(), events.end(), name) != events.end(); }

    bool logged(const std::string& text) const { return logCapture->contains(text); }

    // The colour at surface pixel (x, y), y up, is near r, g, b.
    ::testing::AssertionResult near(int x, int y, int r, int g, int b)
    {
        const std::uint32_t c = colourAt(x, y);
        const int cr = static_cast<int>(c >> 24), cg = static_cast<int>((c >> 16) & 0xFF),
                  cb = static_cast<int>((c >> 8) & 0xFF);
        if (std::abs(cr - r) <= 32 && std::abs(cg - g) <= 32 && std::abs(cb - b) <= 32)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << cr << "," << cg << "," << cb
                                             << ", not near " << r << "," << g << "," << b;
    }

    static std::string clipError;
    std::string clipData;
    double start = 100.0;
    double clock = 100.0;
    std::vector<std::string> events;
    std::function<void(VideoPlayer::EventType)> onEvent;
    std::optional<test::LogCapture> logCapture;
};

std::string VideoPlayerTest::clipError;

// Surface pixels (y up) inside the widget at (30, 50) of 80 x 40.
constexpr int kCx = 70, kCy = 70;

TEST_F(VideoPlayerTest, PlaysTheClipAndReportsTheEndOnce)
{
    VideoPlayer* player = makePlayer();
    player->play(); // no address yet
    EXPECT_TRUE(events.empty());
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    EXPECT_NEAR(nativeOf(player)->getDuration(), 2.0, 0.1);
    player->play();
    EXPECT_EQ(events, std::vector<std::string>{"started"});
    EXPECT_TRUE(player->isPlaying());

    ASSERT_TRUE(advanceTo(player, 0.5));
    EXPECT_TRUE(near(kCx, kCy, 255, 0, 0)) << "red at 0.5 s";
    EXPECT_NEAR(nativeOf(player)->getCurrentPlaybackTime(), 0.5, 1e-9);
    ASSERT_TRUE(advanceTo(player, 1.5));
    EXPECT_TRUE(near(kCx, kCy, 0, 0, 255)) << "blue at 1.5 s";
    EXPECT_TRUE(near(29, kCy, 0, 0, 0)) << "outside the widget stays the scene's";

    clock = start + 2.5;
    ASSERT_TRUE(waitFor([&] { return hasEvent("completed"); }));
    runFrames(5);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "completed"})) << "the end is reported once";
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(nativeOf(player)->getPlaybackState(), NativeVideoView::PlaybackState::STOPPED);
    EXPECT_EQ(nativeOf(player)->getCurrentPlaybackTime(), 0.0);
}

TEST_F(VideoPlayerTest, SeekLandsWithinAFrameAndPauseHoldsThePicture)
{
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    player->play();
    ASSERT_TRUE(advanceTo(player, 0.2));
    player->pause();
    EXPECT_EQ(events, (std::vector<std::string>{"started", "paused"}));
    EXPECT_FALSE(player->isPlaying());

    for (double target : {1.3, 0.7, 1.9, 0.0}) {
        SCOPED_TRACE(target);
        player->seekTo(static_cast<float>(target));
        ASSERT_TRUE(waitFor([&] { return std::abs(nativeOf(player)->getShownFrameTime() - target) <= kFrame; }));
        EXPECT_TRUE(near(kCx, kCy, target < 1.0 ? 255 : 0, 0, target < 1.0 ? 0 : 255));
    }

    player->seekTo(1.3f);
    ASSERT_TRUE(waitFor([&] { return std::abs(nativeOf(player)->getShownFrameTime() - 1.3) <= kFrame; }));
    const double held = nativeOf(player)->getShownFrameTime();
    clock += 5.0;
    runFrames(10);
    EXPECT_EQ(nativeOf(player)->getShownFrameTime(), held) << "paused: the picture holds";
    EXPECT_NEAR(nativeOf(player)->getCurrentPlaybackTime(), 1.3, 1e-6);
    EXPECT_TRUE(near(kCx, kCy, 0, 0, 255));

    events.clear();
    player->resume();
    EXPECT_EQ(events, std::vector<std::string>{"started"});
    start = clock - 1.3;
    ASSERT_TRUE(advanceTo(player, 1.7));
    EXPECT_GT(nativeOf(player)->getShownFrameTime(), held);

    // Seeking while playing goes on playing from there.
    player->seekTo(0.4f);
    start = clock - 0.4;
    ASSERT_TRUE(waitFor([&] { return std::abs(nativeOf(player)->getShownFrameTime() - 0.4) <= kFrame; }));
    EXPECT_TRUE(near(kCx, kCy, 255, 0, 0));
    EXPECT_TRUE(player->isPlaying());
}

// Frames that run late leave the clock well past the picture on show, with
// later pictures (blue ones among them) already decoded; a pause asked then
// holds the picture the player showed when it came, and the play resumes
// from where the clock stood.
TEST_F(VideoPlayerTest, APauseAfterALateFrameHoldsThePictureOnShow)
{
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    player->play();
    ASSERT_TRUE(advanceTo(player, 0.9));
    const double held = nativeOf(player)->getShownFrameTime();
    ASSERT_LT(held, 1.0 - kFrame);
    ASSERT_TRUE(nativeOf(player)->waitForPictures(6, 20.0)) << "the pictures after it are decoded";
    ASSERT_TRUE(near(kCx, kCy, 255, 0, 0));

    clock = start + 1.5;
    player->pause();
    runFrames(5);
    EXPECT_EQ(nativeOf(player)->getShownFrameTime(), held) << "paused: the picture on show holds";
    EXPECT_TRUE(near(kCx, kCy, 255, 0, 0)) << "paused: still red";
    EXPECT_NEAR(nativeOf(player)->getCurrentPlaybackTime(), 1.5, 1e-9);

    player->resume();
    start = clock - 1.5;
    ASSERT_TRUE(advanceTo(player, 1.6));
    EXPECT_TRUE(near(kCx, kCy, 0, 0, 255)) << "resumed where the clock stood";
    EXPECT_EQ(events, (std::vector<std::string>{"started", "paused", "started"}));
}

TEST_F(VideoPlayerTest, StopRestsAtTheStartAndPlayAfterTheEndLoops)
{
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    player->play();
    ASSERT_TRUE(advanceTo(player, 1.5));
    player->stop();
    EXPECT_EQ(events, (std::vector<std::string>{"started", "stopped"})) << "a stopped player does not complete";
    EXPECT_EQ(nativeOf(player)->getCurrentPlaybackTime(), 0.0);
    clock += 10.0;
    ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getShownFrameTime() == 0.0; }));
    EXPECT_TRUE(near(kCx, kCy, 255, 0, 0)) << "back at the first picture";

    // Playing again from the completion callback loops the clip.
    int loops = 0;
    onEvent = [&](VideoPlayer::EventType event) {
        if (event == VideoPlayer::EventType::PLAY_COMPLETED && ++loops < 2)
            player->play();
    };
    events.clear();
    start = clock;
    player->play();
    clock = start + 2.5;
    // The second start is reported once the first picture is back.
    ASSERT_TRUE(waitFor([&] { return std::count(events.begin(), events.end(), "started") == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"started", "completed", "started"}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(nativeOf(player)->getShownFrameTime(), 0.1) << "the clock waits for it";
    start = clock;
    ASSERT_TRUE(advanceTo(player, 0.5));
    EXPECT_LT(nativeOf(player)->getShownFrameTime(), 0.6) << "the loop starts over";
    EXPECT_TRUE(near(kCx, kCy, 255, 0, 0));
    clock = start + 2.5;
    ASSERT_TRUE(waitFor([&] { return loops == 2; }));
    runFrames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "completed", "started", "completed"}));
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, KeepRatioFitsThePictureAndFullScreenCoversTheSurface)
{
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getShownFrameTime() == 0.0; }));
    // The 64 x 48 picture in the 80 x 40 widget: filled, or 53 x 40 in the middle.
    EXPECT_TRUE(near(31, kCy, 255, 0, 0)) << "filling";
    player->setKeepAspectRatioEnabled(true);
    EXPECT_EQ(nativeOf(player)->getScalingMode(), 1);
    runFrames(1);
    EXPECT_TRUE(near(31, kCy, 0, 0, 0)) << "a bar beside the fitted picture";
    EXPECT_TRUE(near(kCx, kCy, 255, 0, 0));
    EXPECT_TRUE(near(kCx, 51, 255, 0, 0)) << "the fitted picture is as high as the widget";

    EXPECT_FALSE(near(5, 5, 255, 0, 0));
    player->setFullScreenEnabled(true);
    EXPECT_TRUE(player->isFullScreenEnabled());
    player->setKeepAspectRatioEnabled(false);
    runFrames(1);
    for (const auto& p : {std::pair<int, int>{1, 1}, {254, 254}, {128, 5}})
        EXPECT_TRUE(near(p.first, p.second, 255, 0, 0)) << p.first << "," << p.second;

    player->setVisible(false);
    runFrames(1);
    EXPECT_TRUE(near(128, 128, 0, 0, 0)) << "hidden";
}

TEST_F(VideoPlayerTest, PicturesOfOddSizesShowEveryColumnInItsColours)
{
    // Moving bars standing still at the start: eight bars of width / 8
    // pixels, then the first (white) again up to the right edge. Widths that
    // are no multiple of four (rows padded in the decoder's planes), odd
    // heights and odd colour-plane sizes.
    static const int kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    VideoPlayer* player = makePlayer();
    for (const auto& size : {std::pair<int, int>{70, 45}, {63, 47}, {98, 30}}) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        test::video::ClipSpec spec;
        spec.width = width;
        spec.height = height;
        spec.bars = true;
        spec.seconds = 0.4;
        spec.toneHz = 0;
        std::string error;
        const std::string clip = test::video::clipBytes(spec, &error);
        ASSERT_FALSE(clip.empty()) << error;
        const std::string name = "bars" + std::to_string(width) + ".mp4";
        tree.write(name, clip);
        player->setFileName(name);
        ASSERT_TRUE(opened(player));
        ASSERT_FALSE(nativeOf(player)->hasFailed());
        ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getShownFrameTime() == 0.0; }));
        // The picture fills the widget's 80 x 40 at (30, 50).
        const int bar = width / 8;
        auto surfaceX = [&](double pictureX) { return 30 + static_cast<int>(pictureX * 80.0 / width); };
        for (int i = 0; i < 8; ++i) {
            const int* c = kBars[i];
            for (int y : {51, kCy, 88})
                EXPECT_TRUE(near(surfaceX(bar * i + bar / 2.0), y, c[0], c[1], c[2])) << "bar " << i << " at " << y;
        }
        // The last columns (the first bar again) up to the very edge, the
        // corners included: nothing of the rows' padding shows.
        for (int y : {50, kCy, 89})
            EXPECT_TRUE(near(109, y, 255, 255, 255)) << "right edge at " << y;
        EXPECT_TRUE(near(110, kCy, 0, 0, 0)) << "beside the picture";
    }
}

// The controls of the widget at (30, 50) of 80 x 40, in design units (y up):
// a bar over the bottom 16 units, the play/pause button over x 30..46, the
// full-screen button over x 94..110, the time track over x 50..90.
constexpr float kBarY = 58, kPlayX = 38, kFullScreenX = 102, kTrackLeft = 50, kTrackWidth = 40;
constexpr float kPictureX = 70, kPictureY = 80;

TEST_F(VideoPlayerTest, TouchesOnThePictureWorkThePlayersControls)
{
    VideoPlayer* player = makePlayer();
    // A touch-enabled widget under the player counts the fingers that reach it.
    auto* beneath = ui::Widget::create();
    beneath->setContentSize(Size(256, 256));
    beneath->setAnchorPoint(Vec2::ZERO);
    beneath->setTouchEnabled(true);
    int beneathTouches = 0;
    beneath->addTouchEventListener([&](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::BEGAN)
            ++beneathTouches;
    });
    scene->addChild(beneath, -1);
    std::vector<ui::Widget::TouchEventType> widgetTouches;
    player->addTouchEventListener([&](Ref*, ui::Widget::TouchEventType type) { widgetTouches.push_back(type); });

    tap(kPictureX, kPictureY);
    EXPECT_FALSE(nativeOf(player)->areControlsShown()) << "no player yet: nothing to control";
    EXPECT_EQ(widgetTouches.size(), 2u) << "the widget itself hears its fingers";

    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    player->play();
    ASSERT_TRUE(advanceTo(player, 0.5));
    tap(kPictureX, kPictureY);
    runFrames(1);
    EXPECT_TRUE(nativeOf(player)->areControlsShown());
    EXPECT_EQ(events, std::vector<std::string>{"started"}) << "the first touch only brings the controls up";
    EXPECT_TRUE(near(kCx, 52, 95, 0, 0)) << "the bar darkens the bottom of the picture";
    EXPECT_TRUE(near(kPictureX, kPictureY, 255, 0, 0)) << "the picture above it stays";

    tap(kPlayX, kBarY);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "paused"}));
    EXPECT_FALSE(player->isPlaying());
    clock += 5.0;
    runFrames(3);
    EXPECT_TRUE(nativeOf(player)->areControlsShown()) << "paused: the controls stay";
    // A finger that slides off the button before it lifts does nothing.
    touchBegan(kPlayX, kBarY);
    touchMoved(kPictureX, kPictureY);
    touchEnded(kPictureX, kPictureY);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "paused"}));
    tap(kPlayX, kBarY);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "paused", "started"}));
    EXPECT_TRUE(player->isPlaying());

    tap(kPictureX, kPictureY);
    runFrames(1);
    EXPECT_FALSE(nativeOf(player)->areControlsShown()) << "a tap on the picture puts them away";
    EXPECT_TRUE(near(kCx, 52, 255, 0, 0));
    EXPECT_EQ(beneathTouches, 0) << "the picture takes its fingers";
    tap(200, 200);
    EXPECT_EQ(beneathTouches, 1) << "fingers beside the picture go on as before";
    EXPECT_EQ(widgetTouches.size(), 13u) << "six taps and a slide";
}

TEST_F(VideoPlayerTest, TheTrackSeeksAndTheControlsHideOnTheirOwn)
{
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    player->play();
    ASSERT_TRUE(advanceTo(player, 0.2));
    tap(kPictureX, kPictureY);
    ASSERT_TRUE(nativeOf(player)->areControlsShown());

    // A drag along the track seeks as it goes: to a quarter, then three quarters in.
    touchBegan(kTrackLeft + kTrackWidth * 0.125f, kBarY);
    ASSERT_TRUE(waitFor([&] { return std::abs(nativeOf(player)->getShownFrameTime() - 0.25) <= kFrame; }));
    touchMoved(kTrackLeft + kTrackWidth * 0.75f, kBarY);
    touchEnded(kTrackLeft + kTrackWidth * 0.75f, kBarY);
    ASSERT_TRUE(waitFor([&] { return std::abs(nativeOf(player)->getShownFrameTime() - 1.5) <= kFrame; }));
    EXPECT_TRUE(near(kCx, kCy, 0, 0, 255));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(events, std::vector<std::string>{"started"}) << "seeking reports nothing";
    // A tap before the track's start goes to the start.
    tap(kTrackLeft - 3.0f, kBarY);
    ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getShownFrameTime() == 0.0; }));
    EXPECT_TRUE(near(kCx, kCy, 255, 0, 0));

    // No touch for a while: the controls of a playing video go away.
    clock += VideoViewLinux::kControlsHideSeconds / 2.0;
    runFrames(2);
    EXPECT_TRUE(nativeOf(player)->areControlsShown());
    clock += VideoViewLinux::kControlsHideSeconds / 2.0 + 0.1;
    runFrames(2);
    EXPECT_FALSE(nativeOf(player)->areControlsShown());
}

TEST_F(VideoPlayerTest, TheFullScreenButtonMakesTheWholeSurfaceThePicture)
{
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    tap(kPictureX, kPictureY);
    tap(kFullScreenX, kBarY);
    EXPECT_TRUE(player->isFullScreenEnabled());
    runFrames(1);
    EXPECT_TRUE(near(200, 200, 255, 0, 0)) << "the picture covers the surface";
    // The controls now lie along the bottom of the surface (44 units high).
    EXPECT_TRUE(near(128, 5, 95, 0, 0));
    tap(200, 200);
    EXPECT_FALSE(nativeOf(player)->areControlsShown()) << "the whole surface is the player's";
    tap(200, 200);
    EXPECT_TRUE(nativeOf(player)->areControlsShown());
    tap(240, 22);
    EXPECT_FALSE(player->isFullScreenEnabled());
    tap(200, 200);
    EXPECT_TRUE(nativeOf(player)->areControlsShown()) << "outside the widget again: not the player's";
    EXPECT_TRUE(events.empty());

    // A player taken down lets go of its controls.
    player->setVisible(false);
    EXPECT_FALSE(nativeOf(player)->areControlsShown());
}

// A play asked for at once is reported once the picture stream is open; a
// source that cannot be played (no picture stream, not a video, cut short,
// not there, refused) reports only its failure, with the name the script
// gave in the log and in getFileName.
TEST_F(VideoPlayerTest, PlayStartsOnceThePictureStreamIsOpenAndUnplayableSourcesOnlyFail)
{
    test::video::ClipSpec soundOnly;
    soundOnly.soundOnly = true;
    soundOnly.seconds = 0.5;
    const std::string sound = test::video::clipBytes(soundOnly);
    ASSERT_FALSE(sound.empty());
    tree.write("sound.mp4", sound);
    tree.write("text.mp4", "this is a line of text and no video at all\n");
    tree.write("truncated.mp4", clipData.substr(0, clipData.size() / 2));
    tree.write("empty.mp4", "");
    tree.write("head.mp4", clipData.substr(0, 64));
    // Nobody writes to it: an open that waited would hold the decoder for good.
    ASSERT_EQ(::mkfifo(tree.path("fifo.mp4").c_str(), 0600), 0);
    struct Case {
        const char* name;
        bool plays;
        const char* fileName; // what getFileName answers ("": the full path)
        const char* reason;   // in the log line
    };
    const Case cases[] = {
        {"clip.mp4", true, "", ""},
        {"sound.mp4", false, "", "no video stream"},
        {"text.mp4", false, "", "cannot be opened as a video"},
        {"truncated.mp4", false, "", ""},
        {"empty.mp4", false, "", ""},
        {"head.mp4", false, "", ""},
        {"fifo.mp4", false, "", "not a regular file (a FIFO)"},
        {"missing.mp4", false, "missing.mp4", "not found among the resources"},
        {"../clip.mp4", false, "../clip.mp4", "refused"},
    };
    VideoPlayer* player = makePlayer();
    bool openWhenStarted = false;
    bool everPlaying = false;
    onEvent = [&](VideoPlayer::EventType event) {
        if (event == VideoPlayer::EventType::PLAY_STARTED)
            openWhenStarted = nativeOf(player)->getDuration() > 0.0;
        everPlaying = everPlaying || player->isPlaying();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        everPlaying = false;
        player->setFileName(c.name);
        player->play();
        const std::string fileName = c.fileName[0] ? c.fileName : tree.path(c.name);
        EXPECT_EQ(player->getFileName(), fileName);
        const bool answered = waitFor([&] { return hasEvent("started") || hasEvent("failed"); });
        if (!answered) {
            // Lets a decoder waiting on the FIFO go, so the test fails rather than hangs.
            const int writer = ::open(tree.path("fifo.mp4").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        ASSERT_TRUE(answered);
        runFrames(2);
        if (c.plays) {
            EXPECT_EQ(events, std::vector<std::string>{"started"});
            EXPECT_TRUE(openWhenStarted) << "started before the stream was open";
            EXPECT_TRUE(player->isPlaying());
            player->stop();
            continue;
        }
        EXPECT_EQ(events, std::vector<std::string>{"failed"});
        EXPECT_FALSE(everPlaying);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_TRUE(nativeOf(player)->hasFailed());
        EXPECT_TRUE(logged("'" + fileName + "' cannot be played: " + c.reason)) << "no log line naming it";
        EXPECT_EQ(player->getFileName(), fileName);
        // Playing it later does nothing either.
        player->play();
        runFrames(2);
        EXPECT_EQ(events, std::vector<std::string>{"failed"});
    }
}

// Clips of other codecs, H.264 with pictures stored out of order among them,
// open (nothing decoded while probing) and show their pictures in order.
TEST_F(VideoPlayerTest, ClipsOfOtherCodecsShowTheirPicturesInOrder)
{
    struct Case {
        const char* name;
        const char* codec;
        const char* container;
        int bFrames;
        int toneHz;
    };
    VideoPlayer* player = makePlayer();
    for (const Case& c : {Case{"h264.mp4", "libx264", "mp4", 2, 440}, Case{"vp9.webm", "libvpx-vp9", "webm", 0, 0}}) {
        SCOPED_TRACE(c.name);
        test::video::ClipSpec spec;
        spec.videoCodec = c.codec;
        spec.container = c.container;
        spec.bFrames = c.bFrames;
        spec.toneHz = c.toneHz;
        std::string error;
        const std::string clip = test::video::clipBytes(spec, &error);
        ASSERT_FALSE(clip.empty()) << error;
        tree.write(c.name, clip);
        events.clear();
        player->setFileName(c.name);
        ASSERT_TRUE(opened(player));
        ASSERT_FALSE(nativeOf(player)->hasFailed());
        start = clock;
        player->play();
        double shown = -1.0;
        for (double at : {0.3, 0.7, 1.2, 1.8}) {
            ASSERT_TRUE(advanceTo(player, at)) << at;
            EXPECT_GT(nativeOf(player)->getShownFrameTime(), shown) << "in order";
            shown = nativeOf(player)->getShownFrameTime();
            EXPECT_TRUE(near(kCx, kCy, at < 1.0 ? 255 : 0, 0, at < 1.0 ? 0 : 255)) << at;
        }
        clock = start + 2.5;
        ASSERT_TRUE(waitFor([&] { return hasEvent("completed"); }));
        EXPECT_EQ(events, (std::vector<std::string>{"started", "completed"}));
    }
}

// Every container and codec pair the libraries decode, with sound and
// without, with pictures stored out of order or not, and with the sound
// starting before the pictures (as an encoder's start-up delay leaves it in
// a container without edit lists): played at once as a script does, it
// starts, shows its pictures in order and completes.
TEST_F(VideoPlayerTest, EveryContainerAndCodecPairPlaysStartsAndCompletes)
{
    struct Case {
        const char* name;
        const char* container;
        const char* videoCodec;
        int bFrames;
        const char* audioCodec; // "": no sound
        int sampleRate;
    };
    const Case cases[] = {
        {"mpeg4_aac.mp4", "mp4", "mpeg4", 0, "aac", 44100},
        {"h264_b3_aac.mp4", "mp4", "libx264", 3, "aac", 44100},
        {"h264_b3.mp4", "mp4", "libx264", 3, "", 0},
        {"h264_b3_aac.mkv", "matroska", "libx264", 3, "aac", 44100},
        {"h264_aac.mkv", "matroska", "libx264", 0, "aac", 44100},
        {"h264_b3.mkv", "matroska", "libx264", 3, "", 0},
        {"mpeg4_mp3.mkv", "matroska", "mpeg4", 0, "libmp3lame", 44100},
        {"vp9_opus.mkv", "matroska", "libvpx-vp9", 0, "libopus", 48000},
        {"vp9_opus.webm", "webm", "libvpx-vp9", 0, "libopus", 48000},
        {"vp9.webm", "webm", "libvpx-vp9", 0, "", 0},
    };
    VideoPlayer* player = makePlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::video::ClipSpec spec;
        spec.seconds = 1.0;
        spec.container = c.container;
        spec.videoCodec = c.videoCodec;
        spec.bFrames = c.bFrames;
        spec.toneHz = c.audioCodec[0] ? 440 : 0;
        spec.audioCodec = c.audioCodec;
        spec.sampleRate = c.sampleRate;
        std::string error;
        const std::string clip = test::video::clipBytes(spec, &error);
        ASSERT_FALSE(clip.empty()) << error;
        tree.write(c.name, clip);
        events.clear();
        start = clock;
        player->setFileName(c.name);
        player->play();
        ASSERT_TRUE(waitFor([&] { return hasEvent("started") || hasEvent("failed"); }));
        ASSERT_EQ(events, std::vector<std::string>{"started"});
        double shown = -1.0;
        for (double at : {0.2, 0.4, 0.7, 0.9}) {
            ASSERT_TRUE(advanceTo(player, at)) << at;
            EXPECT_GT(nativeOf(player)->getShownFrameTime(), shown) << "in order";
            shown = nativeOf(player)->getShownFrameTime();
            EXPECT_TRUE(near(kCx, kCy, at < 0.5 ? 255 : 0, 0, at < 0.5 ? 0 : 255)) << at;
        }
        clock = start + 1.5;
        ASSERT_TRUE(waitFor([&] { return hasEvent("completed"); }));
        EXPECT_EQ(events, (std::vector<std::string>{"started", "completed"}));
    }
}

// A seek at or past the clip's end, by the script or by dragging the time
// track to its right end, ends the play as reaching the end does.
TEST_F(VideoPlayerTest, ASeekAtOrPastTheEndCompletesThePlay)
{
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    const double duration = nativeOf(player)->getDuration();
    ASSERT_GT(duration, 1.9);
    struct Case {
        const char* name;
        std::function<void()> seek;
    };
    const Case cases[] = {
        {"to the end", [&] { player->seekTo(static_cast<float>(duration)); }},
        {"to 2 s", [&] { player->seekTo(2.0f); }},
        {"far past the end", [&] { player->seekTo(20.0f); }},
        {"the track's right end",
         [&] {
             tap(kPictureX, kPictureY);
             touchBegan(kTrackLeft + kTrackWidth, kBarY);
             touchMoved(kTrackLeft + kTrackWidth + 5.0f, kBarY);
             touchEnded(kTrackLeft + kTrackWidth + 5.0f, kBarY);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        start = clock;
        player->play();
        ASSERT_TRUE(advanceTo(player, 0.5));
        c.seek();
        ASSERT_TRUE(waitFor([&] { return hasEvent("completed"); }));
        runFrames(3);
        EXPECT_EQ(events, (std::vector<std::string>{"started", "completed"}));
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(nativeOf(player)->getPlaybackState(), NativeVideoView::PlaybackState::STOPPED);
        ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getShownFrameTime() == 0.0; })) << "back at the start";
    }
}

TEST_F(VideoPlayerTest, PlaysFromAnHttpServerAndANewSourceTakesTheOldPlayerDown)
{
    e2dtest::TestHttpServer server;
    server.route("/clip.mp4", [this](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response r;
        r.body = clipData;
        r.ranges = true;
        r.headers.emplace_back("Content-Type", "video/mp4");
        return r;
    });
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    player->play();
    player->setURL(server.url("/clip.mp4"));
    EXPECT_EQ(player->getSource(), VideoPlayer::Source::VIDEO_URL);
    EXPECT_EQ(nativeOf(player)->getPlaybackState(), NativeVideoView::PlaybackState::STOPPED);
    ASSERT_TRUE(opened(player));
    ASSERT_FALSE(nativeOf(player)->hasFailed());
    EXPECT_EQ(events, std::vector<std::string>{"started"}) << "the old player reports nothing more";
    start = clock;
    player->play();
    ASSERT_TRUE(advanceTo(player, 1.5));
    EXPECT_TRUE(near(kCx, kCy, 0, 0, 255));

    // Nobody listening there, and an address of another scheme.
    for (const std::string& url : {std::string("http://127.0.0.1:1/clip.mp4"), std::string("file:///etc/passwd")}) {
        events.clear();
        player->setURL(url);
        ASSERT_TRUE(waitFor([&] { return hasEvent("failed"); })) << url;
    }
}

TEST_F(VideoPlayerTest, NativeFrameFollowsTheViewScales)
{
    struct Case {
        Vec2 leftBottom, rightTop;
        Size frameSize;
        float contentScale;
        Size winSize;
        float scale;
        VideoPlayer::NativeFrame expected;
    };
    const Case cases[] = {
        {Vec2(0, 0), Vec2(200, 100), Size(1136, 640), 2.0f, Size(568, 320), 2.0f, {0, 220, 200, 100}},
        {Vec2(10, 20), Vec2(60.9f, 45), Size(256, 256), 1.0f, Size(256, 256), 1.0f, {10, 211, 50, 25}},
    };
    for (const Case& c : cases) {
        const VideoPlayer::NativeFrame f = VideoPlayer::nativeFrameFor(c.leftBottom, c.rightTop, c.frameSize,
                                                                       c.contentScale, c.winSize, c.scale, c.scale);
        EXPECT_EQ(f.left, c.expected.left);
        EXPECT_EQ(f.top, c.expected.top);
        EXPECT_EQ(f.width, c.expected.width);
        EXPECT_EQ(f.height, c.expected.height);
    }
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    runFrames(1);
    EXPECT_EQ(nativeOf(player)->getOverlayFrame(), Rect(30, 256 - 90, 80, 40));
    player->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PLAY_STARTED));
    player->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PLAY_PAUSED));
    EXPECT_FALSE(player->isPlaying());
}

// A video filling the window is in what reads the frame after it is drawn
// (the client's --shot and --screenshot) and in captureScreen's image, as the
// window shows it.
TEST_F(VideoPlayerTest, ScreenshotsHoldThePictureAsTheWindowShowsIt)
{
    VideoPlayer* player = makePlayer();
    player->setContentSize(Size(256, 256));
    player->setPosition(Vec2::ZERO);
    player->setFileName("clip.mp4");
    ASSERT_TRUE(opened(player));
    ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getShownFrameTime() == 0.0; }));

    std::uint32_t afterDraw = 0;
    EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&](EventCustom*) { afterDraw = pixel(128, 128); });
    runFrames(1);
    director->getEventDispatcher()->removeEventListener(listener);
    EXPECT_TRUE(near(128, 127, 255, 0, 0)) << "the window";
    EXPECT_GE(afterDraw >> 24, 200u) << "after drawing: " << std::hex << afterDraw;
    EXPECT_LE((afterDraw >> 8) & 0xFF, 60u) << "after drawing: " << std::hex << afterDraw;

    Image* image = captureScreenImage(tree.root(), [&](const std::function<bool()>& done) { return waitFor(done); });
    ASSERT_NE(image, nullptr) << "captureScreen wrote no file";
    const int channels = image->hasAlpha() ? 4 : 3;
    const unsigned char* middle = image->getData() + (std::size_t(128) * 256 + 128) * channels;
    EXPECT_GE(middle[0], 200) << "captureScreen";
    EXPECT_LE(middle[2], 60) << "captureScreen";
    image->release();
}

// The decoder's pictures held back until let go of (or for 20 s at most):
// while held, the source is open and nothing of it is on show.
class HeldPictures {
public:
    HeldPictures()
    {
        VideoViewDecoder::setBeforePictureHook([gate = _gate] {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->open; });
        });
    }
    ~HeldPictures()
    {
        letGo();
        VideoViewDecoder::setBeforePictureHook(nullptr);
    }
    HeldPictures(const HeldPictures&) = delete;
    HeldPictures& operator=(const HeldPictures&) = delete;

    void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(_gate->mutex);
            _gate->open = true;
        }
        _gate->changed.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    std::shared_ptr<Gate> _gate = std::make_shared<Gate>();
};

// A screenshot asked for when the play is reported started holds the
// video's first picture, however late the decoder delivers it: the report
// waits for the picture. A sprite below the picture, drawn in the same
// frame, keeps its own texture.
TEST_F(VideoPlayerTest, AScreenshotTakenWhenThePlayStartsHoldsTheFirstPicture)
{
    VideoPlayer* player = makePlayer();
    player->setContentSize(Size(256, 192));
    player->setPosition(Vec2(0, 64));
    Sprite* green = Sprite::create("atlas.png", Rect(8, 0, 8, 8));
    ASSERT_NE(green, nullptr);
    green->setAnchorPoint(Vec2::ZERO);
    green->setScale(32.0f, 8.0f);
    scene->addChild(green);
    // The screenshot goes into the test's folder.
    struct WritablePath {
        std::string kept = FileUtils::getInstance()->getWritablePath();
        explicit WritablePath(const std::string& path) { FileUtils::getInstance()->setWritablePath(path); }
        ~WritablePath() { FileUtils::getInstance()->setWritablePath(kept); }
    } writable(tree.root());
    std::string shot;
    int shots = 0;
    onEvent = [&](VideoPlayer::EventType event) {
        if (event == VideoPlayer::EventType::PLAY_STARTED)
            utils::captureScreen(
                [&](bool ok, const std::string& file) {
                    ++shots;
                    shot = ok ? file : "";
                },
                "started.png");
    };
    {
        HeldPictures held;
        player->setFileName("clip.mp4");
        player->play();
        ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getDuration() > 0.0; })) << "the source opens";
        runFrames(10);
        EXPECT_EQ(nativeOf(player)->getShownFrameTime(), -1.0) << "no picture while they are held";
        held.letGo();
        ASSERT_TRUE(waitFor([&] { return shots > 0; }));
    }
    EXPECT_EQ(events, std::vector<std::string>{"started"});
    ASSERT_FALSE(shot.empty()) << "captureScreen wrote no file";
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(shot));
    const int channels = image->hasAlpha() ? 4 : 3;
    // Rows top down: the picture's middle, then the sprite's.
    const unsigned char* picture = image->getData() + (std::size_t(96) * 256 + 128) * channels;
    EXPECT_GE(picture[0], 200) << "red in the screenshot";
    EXPECT_LE(picture[2], 60) << "red in the screenshot";
    const unsigned char* sprite = image->getData() + (std::size_t(224) * 256 + 128) * channels;
    EXPECT_LE(sprite[0], 60) << "the sprite's green";
    EXPECT_GE(sprite[1], 200) << "the sprite's green";
    image->release();
}

// A play paused or stopped before its first picture is on show was never
// started: it reports the pause or the stop and no start, also once the
// picture arrives; a resumed one reports its start with the picture.
TEST_F(VideoPlayerTest, APlayLeftBeforeItsFirstPictureReportsNoStart)
{
    for (const char* leave : {"paused", "stopped"}) {
        SCOPED_TRACE(leave);
        events.clear();
        VideoPlayer* player = makePlayer();
        {
            HeldPictures held;
            player->setFileName("clip.mp4");
            player->play();
            ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getDuration() > 0.0; })) << "the source opens";
            runFrames(5);
            EXPECT_TRUE(events.empty());
            if (std::string(leave) == "paused")
                player->pause();
            else
                player->stop();
            held.letGo();
            ASSERT_TRUE(waitFor([&] { return nativeOf(player)->getShownFrameTime() >= 0.0; }))
                << "the first picture arrives";
            runFrames(5);
        }
        EXPECT_EQ(events, std::vector<std::string>{leave});
        EXPECT_FALSE(player->isPlaying());
        if (std::string(leave) == "paused") {
            player->resume();
            ASSERT_TRUE(waitFor([&] { return events.size() == 2; }));
            EXPECT_EQ(events, (std::vector<std::string>{"paused", "started"}));
        }
        player->removeFromParent();
    }
}

} // namespace
} // namespace e2d

// The video player over this platform's stand-in player: its state machine
// on a fake clock, the native frame, and the placeholder painted where the
// picture would be.

#include "ui/UIFixture.h"

#include "platform/linux/VideoViewLinux.h"
#include "ui/VideoPlayer.h"

namespace e2d {
namespace {

using experimental::ui::VideoPlayer;

class VideoPlayerTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tree.write("clip.mp4", std::string(64, '\x01'));
        VideoViewLinux::setClock([this] { return clock; });
    }

    void TearDown() override
    {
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
            static const char* const names[] = {"started", "paused", "stopped", "completed"};
            events.push_back(names[static_cast<int>(event)]);
        });
        scene->addChild(player);
        return player;
    }

    static VideoViewLinux* nativeOf(VideoPlayer* player)
    {
        return static_cast<VideoViewLinux*>(player->getNativeView());
    }

    double clock = 100.0;
    std::vector<std::string> events;
};

TEST_F(VideoPlayerTest, StateMachineRunsOnTheClock)
{
    VideoPlayer* player = makePlayer();
    player->play(); // no address yet
    EXPECT_TRUE(events.empty());
    player->setFileName("clip.mp4");
    nativeOf(player)->setDuration(10.0);

    enum class Do { PLAY, PAUSE, RESUME, STOP, SEEK, WAIT };
    struct Step {
        Do action;
        double value;      // seconds waited, or the seek target
        const char* event; // the event the step reports, or ""
        bool playing;
        double position;
    };
    const Step steps[] = {
        {Do::PLAY, 0, "started", true, 0},   {Do::WAIT, 3, "", true, 3},
        {Do::PAUSE, 0, "paused", false, 3},  {Do::WAIT, 5, "", false, 3},
        {Do::RESUME, 0, "started", true, 3}, {Do::SEEK, 8, "", true, 8},
        {Do::WAIT, 1, "", true, 9},          {Do::WAIT, 1.5, "completed", false, 0},
        {Do::PLAY, 0, "started", true, 0},   {Do::WAIT, 2, "", true, 2},
        {Do::STOP, 0, "stopped", false, 0},  {Do::WAIT, 20, "", false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(&s - steps));
        events.clear();
        switch (s.action) {
        case Do::PLAY:
            player->play();
            break;
        case Do::PAUSE:
            player->pause();
            break;
        case Do::RESUME:
            player->resume();
            break;
        case Do::STOP:
            player->stop();
            break;
        case Do::SEEK:
            player->seekTo(static_cast<float>(s.value));
            break;
        case Do::WAIT:
            clock += s.value;
            break;
        }
        runFrames(1);
        EXPECT_EQ(events, *s.event ? std::vector<std::string>{s.event} : std::vector<std::string>{});
        EXPECT_EQ(player->isPlaying(), s.playing);
        EXPECT_NEAR(nativeOf(player)->getCurrentPlaybackTime(), s.position, 1e-9);
    }
}

TEST_F(VideoPlayerTest, SourcesAreCheckedAndANewOneTakesTheOldPlayerDown)
{
    VideoPlayer* player = makePlayer();
    player->setFileName("../clip.mp4");
    EXPECT_EQ(player->getFileName(), "");
    player->setFileName("missing.mp4");
    player->play();
    EXPECT_TRUE(events.empty()) << "a file that is not there does not play";

    player->setFileName("clip.mp4");
    EXPECT_EQ(player->getFileName(), tree.path("clip.mp4"));
    EXPECT_EQ(player->getSource(), VideoPlayer::Source::VIDEO_FILE);
    player->play();
    player->setURL("https://example.invalid/clip.mp4");
    EXPECT_EQ(player->getURL(), "https://example.invalid/clip.mp4");
    EXPECT_EQ(player->getSource(), VideoPlayer::Source::VIDEO_URL);
    EXPECT_EQ(nativeOf(player)->getPlaybackState(), NativeVideoView::PlaybackState::STOPPED);
    clock += 60;
    runFrames(1);
    EXPECT_EQ(events, std::vector<std::string>{"started"}) << "the old player reports nothing more";

    EXPECT_FALSE(player->isFullScreenEnabled());
    player->setFullScreenEnabled(true);
    EXPECT_TRUE(player->isFullScreenEnabled());
    player->setKeepAspectRatioEnabled(true);
    EXPECT_EQ(nativeOf(player)->getScalingMode(), 1);
    player->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PLAY_STARTED));
    player->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PLAY_PAUSED));
    EXPECT_FALSE(player->isPlaying());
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
}

TEST_F(VideoPlayerTest, PlaceholderCoversTheWidgetWhereThePictureWouldBe)
{
    view->setDesignResolutionSize(128, 128, ResolutionPolicy::LETTERBOX); // two pixels a unit
    VideoPlayer* player = makePlayer();
    director->setClearColor(Color4F(0, 0, 1, 1));
    player->setPosition(Vec2(15, 25));
    player->setContentSize(Size(40, 20));
    player->setURL("https://example.invalid/clip.mp4");
    runFrames(1);
    const Rect frame = nativeOf(player)->getOverlayFrame();
    EXPECT_EQ(frame, Rect(30, 256 - 90, 80, 40));
    const std::uint32_t black = 0x000000FFu, blue = 0x0000FFFFu;
    // Surface pixels (y up): the widget spans x 30..109, y 50..89.
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    for (const Probe& p : {Probe{30, 50, black}, Probe{109, 89, black}, Probe{29, 60, blue}, Probe{110, 60, blue},
                           Probe{60, 49, blue}, Probe{60, 90, blue}})
        EXPECT_EQ(colourAt(p.x, p.y), p.colour) << p.x << "," << p.y;

    player->setVisible(false);
    runFrames(1);
    EXPECT_EQ(colourAt(60, 60), blue);
}

} // namespace
} // namespace e2d

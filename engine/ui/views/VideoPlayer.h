#pragma once
// A widget that plays a video in the platform's player view, laid over the
// GL surface at the widget's screen rectangle. The widget draws nothing
// itself; it keeps the player view's frame and visibility in step with the
// node and turns the player's state changes into events for one callback.
// Node pause and resume (also run on exit and enter) pause and resume the
// video as well. Fingers on the widget (on the whole screen in full screen)
// go to the player view, which works its controls with them, and to the
// widget's own touch listeners; nothing beneath the picture gets them.
// Main thread only.

#include "ui/core/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace e2d {

class NativeVideoView;

namespace experimental {
namespace ui {

class VideoPlayer : public e2d::ui::Widget {
public:
    enum class EventType : std::int32_t {
        // Once the play's first picture is on the player view (a play asked
        // for while the source opens waits for it), so a screenshot taken
        // on this event holds it.
        PLAY_STARTED = 0,
        PLAY_PAUSED = 1,
        PLAY_STOPPED = 2,
        PLAY_COMPLETED = 3,
        // The source cannot be played (the reason goes to the log).
        PLAY_FAILED = 4,
    };
    enum class Source : std::int32_t {
        VIDEO_FILE = 0,
        VIDEO_URL = 1,
    };
    using ccVideoPlayerCallback = std::function<void(Ref* sender, EventType event)>;

    // The native frame (points) for a widget whose corners (0, 0) and (w, h)
    // land on `leftBottom` and `rightTop` in world space, on a GL view with
    // `frameSize` pixels, `scaleX` / `scaleY`, platform content scale
    // `contentScale`, under a director window of `winSize` points.
    struct NativeFrame {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    static NativeFrame nativeFrameFor(const Vec2& leftBottom, const Vec2& rightTop, const Size& frameSize,
                                      float contentScale, const Size& winSize, float scaleX, float scaleY);
    // The same mapping for one world-space point (no truncation).
    static Vec2 nativePointFor(const Vec2& world, const Size& frameSize, float contentScale, const Size& winSize,
                               float scaleX, float scaleY);

    // Autoreleased; null when init fails.
    static VideoPlayer* create();

    ~VideoPlayer() override;

    std::string getDescription() const override { return "VideoPlayer"; }
    bool init() override;
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void resume() override;
    void pause() override;

    // A resource name, looked up through the search paths (absolute names
    // and ".." are refused). getFileName then answers the full path found,
    // or the name as given when it was refused or not found (the player
    // fails on it: PLAY_FAILED, with the name and the reason in the log).
    virtual void setFileName(const std::string& videoPath);
    virtual const std::string& getFileName() const { return _videoURL; }
    virtual void setURL(const std::string& videoURL);
    virtual const std::string& getURL() const { return _videoURL; }
    virtual void play();
    virtual void stop();
    virtual void seekTo(float sec);
    virtual bool isPlaying() const { return _isPlaying; }
    virtual void setKeepAspectRatioEnabled(bool enable);
    virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
    virtual void setFullScreenEnabled(bool enabled);
    virtual bool isFullScreenEnabled() const;
    virtual void addEventListener(const ccVideoPlayerCallback& callback) { _eventCallback = callback; }
    virtual void onPlayEvent(int event);

    Source getSource() const { return _videoSource; }
    NativeVideoView* getNativeView() const { return _native.get(); }

protected:
    VideoPlayer();

    e2d::ui::Widget* createCloneInstance() override;
    void copyClassProperties(e2d::ui::Widget* model) override;

private:
    // A finger of the widget, handed to the player view at its place there.
    void touchNative(int phase, Touch* touch);

    bool _isPlaying = false;
    bool _keepAspectRatioEnabled = false;
    std::string _videoURL;
    Source _videoSource = Source::VIDEO_FILE;
    ccVideoPlayerCallback _eventCallback;
    std::unique_ptr<NativeVideoView> _native;
};

} // namespace ui
} // namespace experimental
} // namespace e2d

/*
 * Ties a native player view to a scene node, with commands going down and events coming back.
 * Playback calls, sources and touches are passed on only when the native view exists; its
 * callbacks return through onPlayEvent, which updates the playing flag and then calls the
 * listener. The draw step moves the native frame when the node's transform has changed, and the
 * view is shown only while the node is both visible and running. Playback commands do nothing to
 * the video until setFileName or setURL has stored a non-empty address.
 */
#include "ui/views/VideoPlayer.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/events/Touch.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/NativeVideoView.h"
#include "platform/SafeName.h"

namespace e2d {
namespace experimental {
namespace ui {

// Without a native view the widget still works as a node, and the methods below skip their native
// part. The lambdas capture a raw this, so they must not outlive the widget; the destructor clears
// them.
VideoPlayer::VideoPlayer() : _native(NativeVideoView::create())
{
    if (!_native)
        return;
    _native->onStateChanged = [this](NativeVideoView::PlaybackState state) {
        switch (state) {
        case NativeVideoView::PlaybackState::STOPPED:
            onPlayEvent(static_cast<int>(EventType::PLAY_STOPPED));
            break;
        case NativeVideoView::PlaybackState::PLAYING:
            onPlayEvent(static_cast<int>(EventType::PLAY_STARTED));
            break;
        case NativeVideoView::PlaybackState::PAUSED:
            onPlayEvent(static_cast<int>(EventType::PLAY_PAUSED));
            break;
        default:
            break;
        }
    };
    _native->onFinished = [this]() {
        // A finish reported when the view is already stopped raises no completion event, so a stop
        // is not also taken for a video played to its end.
        if (_native->getPlaybackState() != NativeVideoView::PlaybackState::STOPPED)
            onPlayEvent(static_cast<int>(EventType::PLAY_COMPLETED));
    };
    // The view has logged the reason.
    _native->onError = [this](const std::string&) { onPlayEvent(static_cast<int>(EventType::PLAY_FAILED)); };
}

VideoPlayer::~VideoPlayer()
{
    // The native view is destroyed after this body, as a member. Clearing the callbacks first
    // keeps a state change during its teardown from reaching a widget that is already being
    // destroyed.
    if (_native) {
        _native->onStateChanged = nullptr;
        _native->onFinished = nullptr;
        _native->onError = nullptr;
    }
}

VideoPlayer* VideoPlayer::create()
{
    auto* player = new VideoPlayer();
    if (!player->init()) {
        delete player;
        return nullptr;
    }
    player->autorelease();
    return player;
}

// Takes each corner's offset from the window centre, scales it to pixels, adds it to the frame
// centre and divides by the content scale. World y grows upwards and native y downwards, hence the
// minus and the use of the upper corner for top. With a 1920x1080 frame, a 960x540 window and all
// scales 2, corners (100, 100) and (300, 200) give left 100, top (540 + 140) / 2 = 340, width 200
// and height 100.
VideoPlayer::NativeFrame VideoPlayer::nativeFrameFor(const Vec2& leftBottom, const Vec2& rightTop,
                                                     const Size& frameSize, float contentScale, const Size& winSize,
                                                     float scaleX, float scaleY)
{
    // A content scale of zero or less counts as 1, which avoids a division by zero.
    const float s = contentScale > 0.0f ? contentScale : 1.0f;
    NativeFrame frame;
    frame.left = static_cast<int>((frameSize.width / 2.0f + (leftBottom.x - winSize.width / 2.0f) * scaleX) / s);
    frame.top = static_cast<int>((frameSize.height / 2.0f - (rightTop.y - winSize.height / 2.0f) * scaleY) / s);
    frame.width = static_cast<int>((rightTop.x - leftBottom.x) * scaleX / s);
    frame.height = static_cast<int>((rightTop.y - leftBottom.y) * scaleY / s);
    return frame;
}

// Has to stay in step with the formula in nativeFrameFor, or fingers would land beside the
// controls they touch.
Vec2 VideoPlayer::nativePointFor(const Vec2& world, const Size& frameSize, float contentScale, const Size& winSize,
                                 float scaleX, float scaleY)
{
    const float s = contentScale > 0.0f ? contentScale : 1.0f;
    return Vec2((frameSize.width / 2.0f + (world.x - winSize.width / 2.0f) * scaleX) / s,
                (frameSize.height / 2.0f - (world.y - winSize.height / 2.0f) * scaleY) / s);
}

bool VideoPlayer::init()
{
    if (!Widget::init())
        return false;
    // The player's view takes the fingers on its picture.
    setTouchEnabled(true);
    return true;
}

// In full screen the point and camera are ignored and hitPoint is left unwritten, so a caller
// cannot rely on it after a true result.
bool VideoPlayer::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const
{
    // In full screen the picture covers the whole surface.
    if (isFullScreenEnabled())
        return true;
    return Widget::hitTest(point, camera, hitPoint);
}

// The phase travels as an int because the header only forward-declares NativeVideoView and so
// cannot name its nested enum. A touch is dropped when there is no native view or no GL view to
// map it with.
void VideoPlayer::touchNative(int phase, Touch* touch)
{
    Director* director = Director::getInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!_native || !touch || !view)
        return;
    const Vec2 at = nativePointFor(touch->getLocation(), view->getFrameSize(), view->getContentScaleFactor(),
                                   director->getWinSize(), view->getScaleX(), view->getScaleY());
    _native->dispatchTouch(static_cast<NativeVideoView::TouchPhase>(phase), touch->getID(), at.x, at.y);
}

bool VideoPlayer::handleTouchBegan(Touch* touch, Event* event)
{
    const bool taken = Widget::handleTouchBegan(touch, event);
    // Only a touch the widget has accepted is begun on the native view, so a refused one starts no
    // gesture there.
    if (taken)
        touchNative(static_cast<int>(NativeVideoView::TouchPhase::BEGAN), touch);
    return taken;
}

void VideoPlayer::handleTouchMoved(Touch* touch, Event* event)
{
    Widget::handleTouchMoved(touch, event);
    touchNative(static_cast<int>(NativeVideoView::TouchPhase::MOVED), touch);
}

void VideoPlayer::handleTouchEnded(Touch* touch, Event* event)
{
    // The player hears the finger lift first; what its controls do may reach
    // a callback that takes the widget down, so it stays alive until the end.
    retain();
    touchNative(static_cast<int>(NativeVideoView::TouchPhase::ENDED), touch);
    Widget::handleTouchEnded(touch, event);
    release();
}

void VideoPlayer::handleTouchCancelled(Touch* touch, Event* event)
{
    touchNative(static_cast<int>(NativeVideoView::TouchPhase::CANCELLED), touch);
    Widget::handleTouchCancelled(touch, event);
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    // The native frame is left alone while the node's transform stays the same.
    if (!_native || !(flags & VISIT_TRANSFORM_DIRTY))
        return;
    Director* director = Director::getInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view)
        return;
    // Both corners go through world space, so the position and scale of parent nodes are already
    // included in the frame.
    const Vec2 leftBottom = convertToWorldSpace(Vec2::ZERO);
    const Vec2 rightTop = convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height));
    const NativeFrame frame = nativeFrameFor(leftBottom, rightTop, view->getFrameSize(), view->getContentScaleFactor(),
                                             director->getWinSize(), view->getScaleX(), view->getScaleY());
    _native->setFrame(frame.left, frame.top, frame.width, frame.height);
}

void VideoPlayer::setFileName(const std::string& videoPath)
{
    _videoSource = Source::VIDEO_FILE;
    // A name that is refused or not found stays the address: it is what the
    // log and getFileName show, and the player fails on it without opening
    // anything.
    const bool safe = isSafeRelativeName(videoPath);
    // A refused name never reaches the file lookup; it gives an empty path, just like a name that
    // is not found.
    const std::string fullPath = safe ? FileUtils::getInstance()->fullPathForFilename(videoPath) : std::string();
    // Keeping the given name also leaves the address non-empty, so a later play still reaches the
    // native view instead of being skipped.
    _videoURL = fullPath.empty() ? videoPath : fullPath;
    if (!_native)
        return;
    if (!safe)
        _native->setUnplayableSource(NativeVideoView::SourceKind::FILE, videoPath,
                                     "refused: absolute names and '..' are not resource names");
    else if (fullPath.empty())
        _native->setUnplayableSource(NativeVideoView::SourceKind::FILE, videoPath, "not found among the resources");
    else
        _native->setURL(NativeVideoView::SourceKind::FILE, _videoURL);
}

void VideoPlayer::setURL(const std::string& videoURL)
{
    _videoURL = videoURL;
    _videoSource = Source::VIDEO_URL;
    if (_native)
        _native->setURL(NativeVideoView::SourceKind::URL, _videoURL);
}

void VideoPlayer::play()
{
    if (!_videoURL.empty() && _native)
        _native->play();
}

void VideoPlayer::pause()
{
    // The node is paused first and in every case; only the video part depends on an address and a
    // native view. The resume method below follows the same pattern.
    Widget::pause();
    if (!_videoURL.empty() && _native)
        _native->pause();
}

void VideoPlayer::resume()
{
    Widget::resume();
    if (!_videoURL.empty() && _native)
        _native->resume();
}

void VideoPlayer::stop()
{
    if (!_videoURL.empty() && _native)
        _native->stop();
}

void VideoPlayer::seekTo(float sec)
{
    if (!_videoURL.empty() && _native)
        _native->seekTo(sec);
}

void VideoPlayer::setKeepAspectRatioEnabled(bool enable)
{
    if (_keepAspectRatioEnabled == enable)
        return;
    _keepAspectRatioEnabled = enable;
    if (_native)
        _native->setKeepRatioEnabled(enable);
}

// No copy of this state is kept in the widget. The getter asks the native view, so it also sees a
// change made there, and answers false when there is no view.
void VideoPlayer::setFullScreenEnabled(bool enabled)
{
    if (_native)
        _native->setFullScreenEnabled(enabled);
}

bool VideoPlayer::isFullScreenEnabled() const
{
    return _native && _native->isFullScreenEnabled();
}

void VideoPlayer::onPlayEvent(int event)
{
    // Only PLAY_STARTED sets the flag; paused, stopped, completed and failed all clear it. It
    // changes before the callback runs, so a listener that calls isPlaying gets the new state.
    _isPlaying = event == static_cast<int>(EventType::PLAY_STARTED);
    if (_eventCallback)
        _eventCallback(this, static_cast<EventType>(event));
}

void VideoPlayer::setVisible(bool visible)
{
    Widget::setVisible(visible);
    if (!_native)
        return;
    // Hiding takes effect at once, but showing waits until the node is running; onEnter then shows
    // a node made visible off stage.
    if (!visible)
        _native->setVisible(false);
    else if (isRunning())
        _native->setVisible(true);
}

void VideoPlayer::onEnter()
{
    Widget::onEnter();
    if (_native && isVisible())
        _native->setVisible(true);
}

void VideoPlayer::onExit()
{
    Widget::onExit();
    // The native view is not part of the scene graph, so it would stay over the GL surface if it
    // were not hidden here. The node's own visible flag is untouched, which lets onEnter show the
    // view again.
    if (_native)
        _native->setVisible(false);
}

e2d::ui::Widget* VideoPlayer::createCloneInstance()
{
    return VideoPlayer::create();
}

void VideoPlayer::copyClassProperties(e2d::ui::Widget* model)
{
    auto* other = dynamic_cast<VideoPlayer*>(model);
    if (!other)
        return;
    _isPlaying = other->_isPlaying;
    _videoURL = other->_videoURL;
    _keepAspectRatioEnabled = other->_keepAspectRatioEnabled;
    _videoSource = other->_videoSource;
    _eventCallback = other->_eventCallback;
}

} // namespace ui
} // namespace experimental
} // namespace e2d

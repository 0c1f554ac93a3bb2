#include "platform/linux/VideoViewLinux.h"

#include "base/Log.h"
#include "platform/linux/NativeViewPainter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

namespace e2d {

namespace {

std::function<double()>& videoviewClockFunction()
{
    static std::function<double()> s_clock;
    return s_clock;
}

bool videoviewIsReadableFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

} // namespace

std::unique_ptr<NativeVideoView> NativeVideoView::create()
{
    return std::make_unique<VideoViewLinux>();
}

void VideoViewLinux::setClock(std::function<double()> clock)
{
    videoviewClockFunction() = std::move(clock);
}

double VideoViewLinux::now()
{
    if (videoviewClockFunction())
        return videoviewClockFunction()();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

VideoViewLinux::~VideoViewLinux()
{
    onStateChanged = nullptr;
    onFinished = nullptr;
    takeDownPlayer();
}

void VideoViewLinux::takeDownPlayer()
{
    if (!_hasPlayer)
        return;
    // Observers first: a player taken down reports nothing.
    _hasPlayer = false;
    _state = PlaybackState::STOPPED;
    _position = 0.0;
    _fullScreen = false;
    removeFromView();
}

void VideoViewLinux::setURL(SourceKind kind, const std::string& address)
{
    takeDownPlayer();
    _kind = kind;
    _address = address;
    _hasPlayer = true;
    _playable = kind == SourceKind::URL ? !address.empty() : videoviewIsReadableFile(address);
    if (!_playable)
        log("VideoViewLinux: '%s' cannot be played (%s)", address.c_str(),
            kind == SourceKind::URL ? "no URL" : "not a readable file");
    setOverlayFrame(Rect(static_cast<float>(_frame[0]), static_cast<float>(_frame[1]), static_cast<float>(_frame[2]),
                         static_cast<float>(_frame[3])));
    // A new player's view shows until someone hides it.
    setHidden(false);
    addToView();
}

double VideoViewLinux::getCurrentPlaybackTime() const
{
    if (_state != PlaybackState::PLAYING)
        return _position;
    return std::min(_duration, _position + (now() - _startedAt));
}

void VideoViewLinux::setState(PlaybackState state)
{
    if (_state == PlaybackState::PLAYING)
        _position = getCurrentPlaybackTime();
    _state = state;
    if (state == PlaybackState::PLAYING)
        _startedAt = now();
    if (onStateChanged)
        onStateChanged(state);
}

void VideoViewLinux::setFrame(int left, int top, int width, int height)
{
    _frame[0] = left;
    _frame[1] = top;
    _frame[2] = width;
    _frame[3] = height;
    if (_hasPlayer)
        setOverlayFrame(Rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                             static_cast<float>(height)));
}

void VideoViewLinux::play()
{
    if (!_hasPlayer)
        return;
    setOverlayFrame(Rect(static_cast<float>(_frame[0]), static_cast<float>(_frame[1]), static_cast<float>(_frame[2]),
                         static_cast<float>(_frame[3])));
    if (!_playable) {
        log("VideoViewLinux: '%s' does not play", _address.c_str());
        return;
    }
    if (_state != PlaybackState::PLAYING)
        setState(PlaybackState::PLAYING);
}

void VideoViewLinux::pause()
{
    if (_hasPlayer && _state == PlaybackState::PLAYING)
        setState(PlaybackState::PAUSED);
}

void VideoViewLinux::resume()
{
    if (_hasPlayer && _state == PlaybackState::PAUSED)
        setState(PlaybackState::PLAYING);
}

void VideoViewLinux::stop()
{
    if (!_hasPlayer)
        return;
    if (_state != PlaybackState::STOPPED)
        setState(PlaybackState::STOPPED);
    _position = 0.0;
    if (onFinished)
        onFinished();
}

void VideoViewLinux::seekTo(float seconds)
{
    if (!_hasPlayer || !std::isfinite(seconds))
        return;
    double target = std::max(0.0, std::min(_duration, static_cast<double>(seconds)));
    _position = target;
    _startedAt = now();
}

void VideoViewLinux::setVisible(bool visible)
{
    setHidden(!visible);
}

void VideoViewLinux::setKeepRatioEnabled(bool enabled)
{
    _keepRatio = enabled;
}

void VideoViewLinux::setFullScreenEnabled(bool enabled)
{
    if (_hasPlayer)
        _fullScreen = enabled;
}

void VideoViewLinux::setDuration(double seconds)
{
    if (std::isfinite(seconds) && seconds >= 0.0)
        _duration = seconds;
}

void VideoViewLinux::tick()
{
    if (!_hasPlayer || _state != PlaybackState::PLAYING || getCurrentPlaybackTime() < _duration)
        return;
    // The end: the finish is reported while the player still plays, then it
    // rests stopped at the start.
    _position = _duration;
    if (onFinished)
        onFinished();
    if (!_hasPlayer || _state != PlaybackState::PLAYING)
        return;
    _state = PlaybackState::STOPPED;
    _position = 0.0;
}

void VideoViewLinux::paint(NativeViewPainter& painter, const GLView& view)
{
    painter.fillRect(frameInPixels(view), Color4B(0, 0, 0, 255));
}

} // namespace e2d

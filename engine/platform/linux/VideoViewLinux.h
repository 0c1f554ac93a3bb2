#pragma once
// This port's video player view. There is no video decoder among our
// libraries, so it shows no picture and plays no sound: it keeps a player's
// timeline on a clock (play, pause, resume, stop, seek, the end of the
// video), reports its state changes and the finish as a player would, and
// paints a black placeholder rectangle where the picture would be.
//
// The timeline runs for the stand-in length (kDefaultDurationSeconds unless
// set): reaching its end reports the finish, then the player rests stopped
// at the start without another state report. Stopping reports STOPPED and
// then the finish (which a stopped player's owner ignores). A file source
// must be a readable file, or the player refuses to play (with a log line).
// Reports of the end arrive when the view is ticked. Main thread only.

#include "platform/NativeVideoView.h"
#include "platform/linux/NativeOverlay.h"

#include <functional>
#include <string>

namespace e2d {

class VideoViewLinux : public NativeVideoView, public NativeOverlay {
public:
    static constexpr double kDefaultDurationSeconds = 10.0;

    VideoViewLinux() = default;
    ~VideoViewLinux() override;

    // Seconds of a monotonic clock; the default reads the steady clock.
    // Tests set a fake one (null puts the default back).
    static void setClock(std::function<double()> clock);
    static double now();

    void setURL(SourceKind kind, const std::string& address) override;
    bool hasPlayer() const override { return _hasPlayer; }
    PlaybackState getPlaybackState() const override { return _state; }
    double getCurrentPlaybackTime() const override;
    void setFrame(int left, int top, int width, int height) override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seekTo(float seconds) override;
    void setVisible(bool visible) override;
    void setKeepRatioEnabled(bool enabled) override;
    void setFullScreenEnabled(bool enabled) override;
    bool isFullScreenEnabled() const override { return _hasPlayer && _fullScreen; }

    // The length the timeline runs for, for the current player and the next ones.
    void setDuration(double seconds);
    double getDuration() const { return _duration; }
    SourceKind getSourceKind() const { return _kind; }
    const std::string& getAddress() const { return _address; }
    // Scaling mode: 1 aspect fit (keep ratio), 3 fill.
    int getScalingMode() const { return _keepRatio ? 1 : 3; }

protected:
    void paint(NativeViewPainter& painter, const GLView& view) override;
    void tick() override;

private:
    void takeDownPlayer();
    void setState(PlaybackState state);

    bool _hasPlayer = false;
    SourceKind _kind = SourceKind::FILE;
    std::string _address;
    bool _playable = false;
    PlaybackState _state = PlaybackState::STOPPED;
    // Timeline position at _startedAt (while playing) or now (otherwise).
    double _position = 0.0;
    double _startedAt = 0.0;
    double _duration = kDefaultDurationSeconds;
    bool _keepRatio = false;
    bool _fullScreen = false;
    int _frame[4] = {};
};

} // namespace e2d

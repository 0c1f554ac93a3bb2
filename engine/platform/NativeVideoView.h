#pragma once
// The platform's video player view, laid over the GL view at a video-player
// widget's place. The widget owns one; the player inside it exists from the
// first setURL and is replaced by each later one. Playback-state changes
// reach the owner through onStateChanged (PLAYING only once a picture of
// where the play starts is on the view), the end of the video (or its stop,
// or a seek to or past its end while playing) through onFinished, a source
// that cannot be played (not a video, cut short, a codec the port lacks, an
// address that does not answer) through onError with the reason.
//
// Frames are in GL-view points with the origin at the top left. The view
// takes the fingers on its picture for its own controls (dispatchTouch);
// what they do reaches the owner as the same reports. The port defines
// create(). Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace e2d {

class NativeVideoView {
public:
    enum class SourceKind : int {
        FILE = 0,
        URL = 1,
    };
    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };
    enum class PlaybackState : int {
        STOPPED = 0,
        PLAYING = 1,
        PAUSED = 2,
        INTERRUPTED = 3,
    };

    static std::unique_ptr<NativeVideoView> create();

    virtual ~NativeVideoView() = default;

    // Cleared by the owner before it goes away.
    std::function<void(PlaybackState)> onStateChanged;
    std::function<void()> onFinished;
    std::function<void(const std::string&)> onError;

    // FILE: `address` is a full path; URL: a URL. Takes down the old player first.
    virtual void setURL(SourceKind kind, const std::string& address) = 0;
    // As setURL, for a source the owner already knows cannot be played (a
    // file that is not there, a refused name): `address` is never opened,
    // and the player fails with `why` as an unplayable source does.
    virtual void setUnplayableSource(SourceKind kind, const std::string& address, const std::string& why) = 0;
    virtual bool hasPlayer() const = 0;
    virtual PlaybackState getPlaybackState() const = 0;
    // Seconds from the start.
    virtual double getCurrentPlaybackTime() const = 0;

    virtual void setFrame(int left, int top, int width, int height) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Plays only when paused.
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seekTo(float seconds) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setKeepRatioEnabled(bool enabled) = 0;
    virtual void setFullScreenEnabled(bool enabled) = 0;
    // False while there is no player.
    virtual bool isFullScreenEnabled() const = 0;

    // A finger at (x, y) in GL-view points (origin top left) on the player's
    // picture. True when the view takes a finger that begins (the later
    // phases of a taken finger go to it too); a view without controls takes
    // none.
    virtual bool dispatchTouch(TouchPhase /*phase*/, int /*id*/, float /*x*/, float /*y*/) { return false; }
    // Whether the player's controls are on show.
    virtual bool areControlsShown() const { return false; }
};

} // namespace e2d

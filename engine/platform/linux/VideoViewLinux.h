#pragma once
// This port's video player view. A source (a file path or an http(s) URL)
// is decoded on a worker thread (VideoViewDecoder); each time the view is
// ticked on the main thread while it plays it takes the newest picture that
// is due, dropping late ones (paused or stopped it keeps the picture on show,
// taking only the one of where it rests after opening, a stop or a seek), and
// the picture's planes are uploaded into the view's textures
// (kept from one play to the next) and drawn, turned into colours on the GPU,
// over the GL surface at the view's frame (stretched to fill it, or fitted
// inside it with the picture's proportions when keep-ratio is on; full
// screen covers the whole surface). Sound goes to OpenAL on the context the
// engine's audio has made current, and while it plays it sets the clock;
// without it (or with a test clock set) the clock is the steady clock.
//
// Fingers on the picture work the player's controls, a bar along the
// bottom of the picture: a touch shows them (and does nothing else); then
// the play/pause button at the left plays, pauses or resumes (reported as
// state changes), the full-screen button at the right toggles full screen,
// a touch or a drag on the time track between them seeks, and a tap on the
// picture above them hides them. They also hide after kControlsHideSeconds
// without a touch while the video plays.
//
// Reports: state changes through onStateChanged (PLAYING once a picture of
// where the play starts is in the view's textures, put there as the view is
// ticked so the frame painted next and a screenshot asked for on the report
// show it, or once taken when nobody paints the view: a play asked for while
// the source opens waits for its first picture, a play that fails first
// reports only the failure, and one left before its picture shows was never
// reported); the end of the video, or a seek to or past it while playing,
// through onFinished while the player still plays, after which it rests
// stopped at the start without another state report (play starts it again
// from the beginning); stop reports STOPPED and then the finish (which a
// stopped player's owner ignores); a source that cannot be played through
// onError with a log line naming it, after which the player rests stopped.
// A clip with sound opens the engine's sound output (SoundOutputSeam) when
// nothing has yet. Main thread only; nothing here ever waits on the worker.

#include "platform/NativeVideoView.h"
#include "platform/linux/NativeOverlay.h"
#include "platform/linux/VideoViewDecoder.h"
#include "platform/linux/VideoViewPicture.h"

#include <GLES2/gl2.h>

#include <functional>
#include <memory>
#include <string>

namespace e2d {

class VideoViewLinux : public NativeVideoView, public NativeOverlay {
public:
    VideoViewLinux();
    ~VideoViewLinux() override;

    // Seconds of a monotonic clock; the default reads the steady clock.
    // Tests set a fake one (null puts the default back); while one is set
    // the sound is not played, so the fake clock alone drives the pictures.
    static void setClock(std::function<double()> clock);
    static double now();

    void setURL(SourceKind kind, const std::string& address) override;
    void setUnplayableSource(SourceKind kind, const std::string& address, const std::string& why) override;
    bool hasPlayer() const override { return _decoder != nullptr; }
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
    bool isFullScreenEnabled() const override { return hasPlayer() && _fullScreen; }
    bool dispatchTouch(TouchPhase phase, int id, float x, float y) override;
    bool areControlsShown() const override { return _controlsShown; }

    static constexpr double kControlsHideSeconds = 3.0;
    // The controls in GL-view points (origin top left).
    struct Controls {
        Rect bar;
        Rect playButton;
        Rect track;
        Rect fullScreenButton;
    };
    Controls controlsLayout() const;

    SourceKind getSourceKind() const { return _kind; }
    const std::string& getAddress() const { return _address; }
    // Scaling mode: 1 aspect fit (keep ratio), 3 fill.
    int getScalingMode() const { return _keepRatio ? 1 : 3; }
    // The stream's length in seconds once known (0 before).
    double getDuration() const;
    // The stream time of the picture on show, -1 before the first one.
    double getShownFrameTime() const { return _shownTime; }
    // Whether the source failed to open or decode.
    bool hasFailed() const { return _failed; }
    std::size_t getDroppedFrames() const;
    // Sample frames handed to the sound output so far (0 without one).
    std::size_t getQueuedSoundSamples() const { return _soundSamples; }
    // Where the picture lands, in surface pixels (bottom-left origin).
    Rect pictureInPixels(const GLView& view) const;

    // Lets the view deliver what is due (also done every frame by the GL view).
    void update() { tick(); }
    // Uploads the picture taken last into the view's textures when it has
    // not been yet (painting does this), and hands its planes back to the
    // decoder; the GL context must be current, and outside painting the
    // last texture stays bound and the unpack alignment 4. False when there
    // was nothing new.
    bool uploadPicture();
    // Draws the picture uploaded last over `pixels` of the viewport (origin
    // bottom left), as painting does, for programs that drive the view
    // themselves; expects a native-view painter's set-up (see
    // VideoViewPicture::draw). False when there is none.
    bool drawPicture(const Rect& pixels) { return _picture.draw(pixels); }
    // Blocks until the decoder has `count` pictures queued (see
    // VideoViewDecoder::waitForPictures), has read everything or failed, at
    // most `seconds` (for programs that drive the view themselves; the frame
    // loop never waits).
    bool waitForPictures(std::size_t count, double seconds)
    {
        return _decoder && _decoder->waitForPictures(count, seconds);
    }

protected:
    void paint(NativeViewPainter& painter, const GLView& view) override;
    void tick() override;

private:
    struct Sound;

    void takeDownPlayer();
    // A new player on `address`; with a refusal it is never opened and fails with it.
    void startPlayer(SourceKind kind, const std::string& address, const std::string& refusal);
    void setState(PlaybackState state);
    // The view paints its picture (it is on the GL view, not hidden, and a
    // GL context is current).
    bool picturePainted() const;
    // A picture taken since the start or the last seek is in the textures,
    // or taken when nobody paints the view.
    bool pictureOnShow() const;
    // uploadPicture() with the texture binding and the unpack alignment put back.
    void uploadKeepingGLState();
    double clock() const;
    void anchor(double position);
    void feedSound();
    void restartSound();
    void reachedTheEnd();
    // Back to the start, stopped, the first picture on show.
    void restAtTheStart();
    // The frame, or the whole surface in full screen, in GL-view points.
    Rect pictureArea() const;
    void paintControls(NativeViewPainter& painter, const GLView& view);
    void togglePlay();
    void scrubTo(float x);
    void releaseControls();

    // What the finger held by the view pressed.
    enum class Grip { NONE, PICTURE, PLAY, TRACK, FULL_SCREEN };

    std::unique_ptr<VideoViewDecoder> _decoder;
    std::unique_ptr<Sound> _sound;
    SourceKind _kind = SourceKind::FILE;
    std::string _address;
    PlaybackState _state = PlaybackState::STOPPED;
    bool _failed = false;
    // play() came while the source was still opening.
    bool _playWanted = false;
    // The sound output was looked for (once per source).
    bool _soundTried = false;
    bool _finishing = false;
    bool _replay = false;
    // Playback position at _startedAt (while playing) or now (otherwise).
    double _position = 0.0;
    double _startedAt = 0.0;
    bool _keepRatio = false;
    bool _fullScreen = false;
    int _frame[4] = {};

    VideoViewFrame _shown;
    double _shownTime = -1.0;
    bool _awaitingPicture = true;
    bool _uploadPending = false;
    // PLAYING is to be reported once a picture is on show (see setState).
    bool _startReportPending = false;
    VideoViewPicture _picture;
    std::size_t _soundSamples = 0;

    bool _controlsShown = false;
    double _controlsTouchedAt = 0.0;
    int _finger = -1;
    Grip _grip = Grip::NONE;
    // The surface in points, as last painted (for full screen).
    Size _surfacePoints;
};

} // namespace e2d

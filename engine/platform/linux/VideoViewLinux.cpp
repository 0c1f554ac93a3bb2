#include "platform/linux/VideoViewLinux.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/GLView.h"
#include "platform/SoundOutputSeam.h"
#include "platform/linux/NativeViewPainter.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <vector>

namespace e2d {

namespace {

std::function<double()>& videoviewClockFunction()
{
    static std::function<double()> s_clock;
    return s_clock;
}

constexpr int kVideoViewSoundBuffers = 4;
// Sample frames per sound buffer (about 93 ms).
constexpr std::size_t kVideoViewSoundBufferFrames = 4096;

} // namespace

// The view's OpenAL source on the context that was current when it was made.
// Once that context is no longer current the source is left alone (a context
// made current again later still owns it; a destroyed one took it along).
struct VideoViewLinux::Sound {
    ALCcontext* context = nullptr;
    ALuint source = 0;
    ALuint buffers[kVideoViewSoundBuffers] = {};
    std::vector<ALuint> idle;
    // Queued buffers, oldest first, with the stream time of their first sample.
    std::deque<std::pair<ALuint, double>> queued;
    std::vector<std::int16_t> scratch;

    static std::unique_ptr<Sound> make()
    {
        ALCcontext* context = alcGetCurrentContext();
        if (!context)
            return nullptr;
        auto sound = std::make_unique<Sound>();
        alGetError();
        alGenSources(1, &sound->source);
        if (alGetError() != AL_NO_ERROR)
            return nullptr;
        alGenBuffers(kVideoViewSoundBuffers, sound->buffers);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &sound->source);
            return nullptr;
        }
        sound->context = context;
        sound->idle.assign(sound->buffers, sound->buffers + kVideoViewSoundBuffers);
        sound->scratch.resize(kVideoViewSoundBufferFrames * VideoViewDecoder::kChannels);
        return sound;
    }

    ~Sound()
    {
        if (!usable())
            return;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        alDeleteBuffers(kVideoViewSoundBuffers, buffers);
    }

    bool usable() const { return context && context == alcGetCurrentContext(); }

    bool playing() const
    {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    void reclaim()
    {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !queued.empty()) {
            ALuint buffer = queued.front().first;
            alSourceUnqueueBuffers(source, 1, &buffer);
            queued.pop_front();
            idle.push_back(buffer);
        }
    }

    void reset()
    {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        queued.clear();
        idle.assign(buffers, buffers + kVideoViewSoundBuffers);
    }

    // The stream time being heard; false while nothing plays.
    bool position(double& time) const
    {
        if (queued.empty() || !playing())
            return false;
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        time = queued.front().second + static_cast<double>(offset) / VideoViewDecoder::kSampleRate;
        return true;
    }
};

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

VideoViewLinux::VideoViewLinux() = default;

VideoViewLinux::~VideoViewLinux()
{
    onStateChanged = nullptr;
    onFinished = nullptr;
    onError = nullptr;
    takeDownPlayer();
    _picture.releaseGL();
}

void VideoViewLinux::takeDownPlayer()
{
    if (!_decoder)
        return;
    // Observers first: a player taken down reports nothing.
    _sound.reset();
    _decoder.reset();
    _state = PlaybackState::STOPPED;
    _failed = false;
    _playWanted = false;
    _soundTried = false;
    _position = 0.0;
    _fullScreen = false;
    _shown = VideoViewFrame();
    _shownTime = -1.0;
    _awaitingPicture = true;
    _uploadPending = false;
    _startReportPending = false;
    _soundSamples = 0;
    releaseControls();
    // The textures stay for the next source; until its first picture is
    // there nothing is drawn.
    _picture.clear();
    removeFromView();
}

void VideoViewLinux::setURL(SourceKind kind, const std::string& address)
{
    startPlayer(kind, address, std::string());
}

void VideoViewLinux::setUnplayableSource(SourceKind kind, const std::string& address, const std::string& why)
{
    startPlayer(kind, address, why.empty() ? std::string("cannot be played") : why);
}

void VideoViewLinux::startPlayer(SourceKind kind, const std::string& address, const std::string& refusal)
{
    takeDownPlayer();
    _kind = kind;
    _address = address;
    _decoder = std::make_unique<VideoViewDecoder>();
    if (!refusal.empty())
        _decoder->refuse(refusal);
    else
        _decoder->open(kind == SourceKind::URL ? VideoViewDecoder::SourceKind::URL : VideoViewDecoder::SourceKind::FILE,
                       address);
    setOverlayFrame(Rect(static_cast<float>(_frame[0]), static_cast<float>(_frame[1]), static_cast<float>(_frame[2]),
                         static_cast<float>(_frame[3])));
    // A new player's view shows until someone hides it.
    setHidden(false);
    addToView();
}

double VideoViewLinux::clock() const
{
    if (_state != PlaybackState::PLAYING)
        return _position;
    return _position + std::max(0.0, now() - _startedAt);
}

double VideoViewLinux::getCurrentPlaybackTime() const
{
    const double duration = getDuration();
    const double t = clock();
    return duration > 0.0 ? std::min(duration, t) : t;
}

double VideoViewLinux::getDuration() const
{
    if (!_decoder)
        return 0.0;
    return _decoder->info().duration;
}

std::size_t VideoViewLinux::getDroppedFrames() const
{
    return _decoder ? _decoder->droppedFrames() : 0;
}

void VideoViewLinux::anchor(double position)
{
    _position = position;
    _startedAt = now();
}

bool VideoViewLinux::picturePainted() const
{
    return isOnView() && !isHidden() && VideoViewPicture::contextCurrent();
}

bool VideoViewLinux::pictureOnShow() const
{
    // A view nobody paints (hidden, or no GL to paint with) shows its
    // picture once it is taken.
    return !_awaitingPicture && (!_uploadPending || !picturePainted());
}

void VideoViewLinux::uploadKeepingGLState()
{
    // Outside painting the renderer's cached texture binding must stay true.
    GLint bound = 0, alignment = 4;
    glc::getIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glc::getIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    uploadPicture();
    glc::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glc::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void VideoViewLinux::setState(PlaybackState state)
{
    if (_state == PlaybackState::PLAYING)
        _position = clock();
    _state = state;
    // PLAYING is reported once a picture of where the play starts is in the
    // view's textures: what the owner does on the report (a screenshot)
    // finds it there. A play left before then was never reported.
    _startReportPending = state == PlaybackState::PLAYING && !pictureOnShow();
    if (state == PlaybackState::PLAYING) {
        _startedAt = now();
        // A decoder held at the start since the end or a stop decodes on.
        if (_decoder)
            _decoder->go();
    }
    if (_sound && _sound->usable()) {
        if (state == PlaybackState::PLAYING && !_sound->queued.empty())
            alSourcePlay(_sound->source);
        else if (state == PlaybackState::PAUSED)
            alSourcePause(_sound->source);
    }
    if (onStateChanged && !_startReportPending)
        onStateChanged(state);
}

void VideoViewLinux::setFrame(int left, int top, int width, int height)
{
    _frame[0] = left;
    _frame[1] = top;
    _frame[2] = width;
    _frame[3] = height;
    if (_decoder)
        setOverlayFrame(Rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                             static_cast<float>(height)));
}

void VideoViewLinux::play()
{
    if (!_decoder)
        return;
    setOverlayFrame(Rect(static_cast<float>(_frame[0]), static_cast<float>(_frame[1]), static_cast<float>(_frame[2]),
                         static_cast<float>(_frame[3])));
    if (_failed) {
        log("VideoViewLinux: '%s' does not play", _address.c_str());
        return;
    }
    // Playing starts once the picture stream is open (see tick); a source
    // that fails first reports only its failure.
    if (const auto status = _decoder->status(); status != VideoViewDecoder::Status::READY) {
        _playWanted = status == VideoViewDecoder::Status::OPENING;
        return;
    }
    if (_finishing && _state == PlaybackState::PLAYING)
        _replay = true;
    else if (_state != PlaybackState::PLAYING)
        setState(PlaybackState::PLAYING);
}

void VideoViewLinux::pause()
{
    _playWanted = false;
    if (_decoder && _state == PlaybackState::PLAYING)
        setState(PlaybackState::PAUSED);
}

void VideoViewLinux::resume()
{
    if (_decoder && _state == PlaybackState::PAUSED)
        setState(PlaybackState::PLAYING);
}

void VideoViewLinux::restartSound()
{
    if (_sound && _sound->usable())
        _sound->reset();
}

void VideoViewLinux::stop()
{
    if (!_decoder)
        return;
    _playWanted = false;
    if (_state != PlaybackState::STOPPED)
        setState(PlaybackState::STOPPED);
    if (!_decoder)
        return;
    _position = 0.0;
    restartSound();
    restAtTheStart();
    if (onFinished)
        onFinished();
}

void VideoViewLinux::seekTo(float seconds)
{
    if (!_decoder || !std::isfinite(seconds) || _failed)
        return;
    double target = std::max(0.0, static_cast<double>(seconds));
    const double duration = getDuration();
    if (duration > 0.0)
        target = std::min(target, duration);
    anchor(target);
    restartSound();
    _decoder->seek(target);
    _awaitingPicture = true;
}

void VideoViewLinux::setVisible(bool visible)
{
    setHidden(!visible);
    if (!visible)
        releaseControls();
}

void VideoViewLinux::setKeepRatioEnabled(bool enabled)
{
    _keepRatio = enabled;
}

void VideoViewLinux::setFullScreenEnabled(bool enabled)
{
    if (_decoder)
        _fullScreen = enabled;
}

void VideoViewLinux::feedSound()
{
    const bool wanted = _state == PlaybackState::PLAYING && _decoder->info().hasAudio && !videoviewClockFunction();
    if (wanted && !_sound && !_soundTried) {
        // The engine's sound output is opened for the clip when nothing has
        // opened it yet; one try per source.
        _soundTried = true;
        if (!alcGetCurrentContext())
            if (SoundOutputSeam* output = SoundOutputSeam::get())
                output->openSoundOutput();
        _sound = Sound::make();
        if (!_sound)
            log("VideoViewLinux: no sound output; '%s' plays without its sound", _address.c_str());
    }
    if (!wanted || !_sound || !_sound->usable()) {
        // No output: the sound is thrown away as it falls due.
        _decoder->dropAudioBefore(clock());
        return;
    }
    Sound& s = *_sound;
    s.reclaim();
    while (!s.idle.empty()) {
        double start = 0.0;
        const std::size_t n = _decoder->takeAudio(s.scratch.data(), s.scratch.size(), start);
        if (n == 0)
            break;
        const ALuint buffer = s.idle.back();
        s.idle.pop_back();
        alBufferData(buffer, AL_FORMAT_STEREO16, s.scratch.data(), static_cast<ALsizei>(n * sizeof(std::int16_t)),
                     VideoViewDecoder::kSampleRate);
        alSourceQueueBuffers(s.source, 1, &buffer);
        s.queued.emplace_back(buffer, start);
        _soundSamples += n / VideoViewDecoder::kChannels;
    }
    if (!s.queued.empty() && !s.playing())
        alSourcePlay(s.source);
    // While sound is heard it sets the clock.
    double heard = 0.0;
    if (s.position(heard))
        anchor(heard);
}

void VideoViewLinux::restAtTheStart()
{
    // A stopped player shows the first picture; a local source decodes no
    // more until it plays again (a network one reads ahead meanwhile).
    _decoder->seek(0.0, _kind != SourceKind::URL);
    _awaitingPicture = true;
}

void VideoViewLinux::reachedTheEnd()
{
    // The finish is reported while the player still plays, then it rests
    // stopped at the start, ready to play again; a play asked for from the
    // finish report starts it over at once.
    _finishing = true;
    _replay = false;
    if (onFinished)
        onFinished();
    _finishing = false;
    if (!_decoder || _state != PlaybackState::PLAYING)
        return;
    _state = PlaybackState::STOPPED;
    _position = 0.0;
    restartSound();
    restAtTheStart();
    if (_replay)
        setState(PlaybackState::PLAYING);
}

void VideoViewLinux::tick()
{
    if (!_decoder)
        return;
    if (_controlsShown && _finger < 0 && _state == PlaybackState::PLAYING &&
        now() - _controlsTouchedAt >= kControlsHideSeconds)
        _controlsShown = false;
    if (!_failed && _decoder->status() == VideoViewDecoder::Status::FAILED) {
        _failed = true;
        _playWanted = false;
        const std::string why = _decoder->error();
        log("VideoViewLinux: '%s' cannot be played: %s", _address.c_str(), why.c_str());
        if (_startReportPending) {
            // Never reported as playing: only the failure is.
            _position = 0.0;
            _state = PlaybackState::STOPPED;
            _startReportPending = false;
        } else if (_state != PlaybackState::STOPPED) {
            setState(PlaybackState::STOPPED);
        }
        if (_decoder && onError)
            onError(why);
        return;
    }
    const bool ready = !_failed && _decoder->status() == VideoViewDecoder::Status::READY;
    if (ready && _playWanted) {
        _playWanted = false;
        if (_state != PlaybackState::PLAYING) {
            setState(PlaybackState::PLAYING);
            // The report may have taken the player down.
            if (!_decoder)
                return;
        }
    }
    // Until the first picture from the start or a seek is there (opening,
    // or a slow source), the clock holds: nothing of the video is skipped.
    if (_state == PlaybackState::PLAYING && _awaitingPicture)
        anchor(_position);
    if (!ready)
        return;
    if (_state == PlaybackState::PLAYING && !_awaitingPicture)
        feedSound();
    else if (!_sound || _state != PlaybackState::PLAYING)
        _decoder->dropAudioBefore(_position);
    const double now = clock();
    // Only a playing player moves on to later pictures. Paused or stopped it
    // keeps the one on show, even when late frames left the clock it stopped
    // at past pictures decoded meanwhile, and takes only the picture of where
    // it rests (after opening, a stop or a seek).
    if ((_state == PlaybackState::PLAYING || _awaitingPicture) && _decoder->takeFrameDue(now, _shown)) {
        _shownTime = _shown.time;
        _uploadPending = true;
        _awaitingPicture = false;
    }
    if (_startReportPending) {
        if (!_awaitingPicture) {
            // Up before the report, not at painting: this frame's painting
            // and a screenshot asked for on the report show it.
            if (_uploadPending && picturePainted())
                uploadKeepingGLState();
        } else if (!_decoder->endedWithoutAPicture()) {
            return;
        }
        // (A play from a seek past the end shows nothing: it starts and ends.)
        _startReportPending = false;
        if (onStateChanged)
            onStateChanged(PlaybackState::PLAYING);
        // The report may have taken the player down; the end comes no
        // sooner than the next tick.
        return;
    }
    // The end: everything shown and heard, or a seek that went to or past
    // it (no picture comes from there).
    if (_state == PlaybackState::PLAYING &&
        ((_awaitingPicture && _decoder->endedWithoutAPicture()) ||
         (_decoder->drained() && now >= _decoder->endTime() && !(_sound && _sound->usable() && _sound->playing()))))
        reachedTheEnd();
}

Rect VideoViewLinux::pictureInPixels(const GLView& view) const
{
    Rect area = frameInPixels(view);
    if (_fullScreen) {
        const Size size = view.getFrameSize();
        area = Rect(0, 0, size.width, size.height);
    }
    if (!_keepRatio || _shown.width <= 0 || _shown.height <= 0 || area.size.width <= 0 || area.size.height <= 0)
        return area;
    const float scale = std::min(area.size.width / static_cast<float>(_shown.width),
                                 area.size.height / static_cast<float>(_shown.height));
    const float w = static_cast<float>(_shown.width) * scale, h = static_cast<float>(_shown.height) * scale;
    return Rect(area.origin.x + (area.size.width - w) / 2.0f, area.origin.y + (area.size.height - h) / 2.0f, w, h);
}

bool VideoViewLinux::uploadPicture()
{
    if (!_uploadPending || !_shown.hasPlanes())
        return false;
    // Only the newest picture is ever uploaded, once; its planes then go
    // back to the decoder at once (the size stays for the layout).
    _uploadPending = false;
    const bool uploaded = _picture.upload(_shown);
    _shown.release();
    return uploaded;
}

void VideoViewLinux::paint(NativeViewPainter& painter, const GLView& view)
{
    Rect area = frameInPixels(view);
    if (_fullScreen) {
        const Size size = view.getFrameSize();
        area = Rect(0, 0, size.width, size.height);
    }
    painter.fillRect(area, Color4B(0, 0, 0, 255));
    uploadPicture();
    _picture.draw(pictureInPixels(view));
    const float scale = view.getContentScaleFactor() > 0.0f ? view.getContentScaleFactor() : 1.0f;
    _surfacePoints = Size(view.getFrameSize().width / scale, view.getFrameSize().height / scale);
    if (_controlsShown)
        paintControls(painter, view);
}

void VideoViewLinux::releaseControls()
{
    _controlsShown = false;
    _finger = -1;
    _grip = Grip::NONE;
}

Rect VideoViewLinux::pictureArea() const
{
    if (_fullScreen && _surfacePoints.width > 0.0f && _surfacePoints.height > 0.0f)
        return Rect(0.0f, 0.0f, _surfacePoints.width, _surfacePoints.height);
    return getOverlayFrame();
}

VideoViewLinux::Controls VideoViewLinux::controlsLayout() const
{
    const Rect area = pictureArea();
    const float w = std::max(0.0f, area.size.width), h = std::max(0.0f, area.size.height);
    const float barHeight = std::min(h, std::min(std::max(h * 0.25f, 16.0f), 44.0f));
    const float button = std::min(barHeight, w / 3.0f);
    const float gap = barHeight * 0.25f;
    Controls c;
    const float barTop = area.origin.y + h - barHeight;
    c.bar = Rect(area.origin.x, barTop, w, barHeight);
    c.playButton = Rect(area.origin.x, barTop, button, barHeight);
    c.fullScreenButton = Rect(area.origin.x + w - button, barTop, button, barHeight);
    const float trackLeft = area.origin.x + button + gap;
    c.track = Rect(trackLeft, barTop, std::max(0.0f, c.fullScreenButton.origin.x - gap - trackLeft), barHeight);
    return c;
}

bool VideoViewLinux::dispatchTouch(TouchPhase phase, int id, float x, float y)
{
    const Vec2 point(x, y);
    if (phase == TouchPhase::BEGAN) {
        if (!_decoder || isHidden() || _finger >= 0 || !pictureArea().containsPoint(point))
            return false;
        _finger = id;
        _controlsTouchedAt = now();
        if (!_controlsShown) {
            // The first touch only brings the controls up.
            _controlsShown = true;
            _grip = Grip::NONE;
            return true;
        }
        const Controls c = controlsLayout();
        if (c.playButton.containsPoint(point)) {
            _grip = Grip::PLAY;
        } else if (c.fullScreenButton.containsPoint(point)) {
            _grip = Grip::FULL_SCREEN;
        } else if (c.bar.containsPoint(point)) {
            _grip = Grip::TRACK;
            scrubTo(x);
        } else {
            _grip = Grip::PICTURE;
        }
        return true;
    }
    if (id != _finger || _finger < 0)
        return false;
    _controlsTouchedAt = now();
    if (phase == TouchPhase::MOVED) {
        if (_grip == Grip::TRACK)
            scrubTo(x);
        return true;
    }
    const Grip grip = _grip;
    _finger = -1;
    _grip = Grip::NONE;
    if (phase == TouchPhase::CANCELLED)
        return true;
    // Buttons act when the finger lifts on them. The action comes last: the
    // owner may take the player down from its report.
    const Controls c = controlsLayout();
    switch (grip) {
    case Grip::PLAY:
        if (c.playButton.containsPoint(point))
            togglePlay();
        break;
    case Grip::FULL_SCREEN:
        if (c.fullScreenButton.containsPoint(point))
            setFullScreenEnabled(!_fullScreen);
        break;
    case Grip::TRACK:
        scrubTo(x);
        break;
    case Grip::PICTURE:
        _controlsShown = false;
        break;
    case Grip::NONE:
        break;
    }
    return true;
}

void VideoViewLinux::togglePlay()
{
    if (_state == PlaybackState::PLAYING)
        pause();
    else if (_state == PlaybackState::PAUSED)
        resume();
    else
        play();
}

void VideoViewLinux::scrubTo(float x)
{
    const Controls c = controlsLayout();
    const double duration = getDuration();
    if (!(duration > 0.0) || !(c.track.size.width > 0.0f))
        return;
    const double fraction = std::clamp((x - c.track.origin.x) / c.track.size.width, 0.0f, 1.0f);
    seekTo(static_cast<float>(fraction * duration));
}

void VideoViewLinux::paintControls(NativeViewPainter& painter, const GLView& view)
{
    const float s = view.getContentScaleFactor() > 0.0f ? view.getContentScaleFactor() : 1.0f;
    const float surfaceHeight = view.getFrameSize().height;
    // GL-view points (origin top left) to surface pixels (origin bottom left).
    auto pixels = [&](float x, float y, float w, float h) {
        return Rect(x * s, surfaceHeight - (y + h) * s, w * s, h * s);
    };
    const Controls c = controlsLayout();
    const Color4B white(255, 255, 255, 235);
    painter.fillRect(pixels(c.bar.origin.x, c.bar.origin.y, c.bar.size.width, c.bar.size.height),
                     Color4B(0, 0, 0, 160));
    const float unit = c.bar.size.height;
    const float cx = c.playButton.origin.x + c.playButton.size.width / 2.0f;
    const float cy = c.bar.origin.y + unit / 2.0f;
    const float glyph = std::min(unit, c.playButton.size.width) * 0.5f;
    if (_state == PlaybackState::PLAYING) {
        // Pause: two bars.
        const float bar = glyph * 0.3f;
        painter.fillRect(pixels(cx - glyph / 2.0f, cy - glyph / 2.0f, bar, glyph), white);
        painter.fillRect(pixels(cx + glyph / 2.0f - bar, cy - glyph / 2.0f, bar, glyph), white);
    } else {
        // Play: a triangle pointing right, in thin upright strips.
        constexpr int kStrips = 8;
        const float strip = glyph / kStrips;
        for (int i = 0; i < kStrips; ++i) {
            const float h = glyph * (1.0f - static_cast<float>(i) / kStrips);
            painter.fillRect(pixels(cx - glyph / 2.0f + strip * static_cast<float>(i), cy - h / 2.0f, strip, h), white);
        }
    }
    // The time track: the part played brighter, a knob where the video is.
    const float line = std::max(2.0f, unit * 0.12f);
    const double duration = getDuration();
    const float played =
        duration > 0.0 ? static_cast<float>(std::clamp(getCurrentPlaybackTime() / duration, 0.0, 1.0)) : 0.0f;
    const float trackY = cy - line / 2.0f;
    painter.fillRect(pixels(c.track.origin.x, trackY, c.track.size.width, line), Color4B(255, 255, 255, 90));
    painter.fillRect(pixels(c.track.origin.x, trackY, c.track.size.width * played, line), white);
    const float knob = line * 3.0f;
    painter.fillRect(pixels(c.track.origin.x + c.track.size.width * played - knob / 2.0f, cy - knob / 2.0f, knob, knob),
                     white);
    // Full screen: a hollow square (a filled one while in full screen).
    const float fx = c.fullScreenButton.origin.x + c.fullScreenButton.size.width / 2.0f - glyph / 2.0f;
    const float fy = cy - glyph / 2.0f;
    const float edge = std::max(1.0f, glyph * 0.15f);
    if (_fullScreen) {
        painter.fillRect(pixels(fx + edge, fy + edge, glyph - 2.0f * edge, glyph - 2.0f * edge), white);
    } else {
        painter.fillRect(pixels(fx, fy, glyph, edge), white);
        painter.fillRect(pixels(fx, fy + glyph - edge, glyph, edge), white);
        painter.fillRect(pixels(fx, fy, edge, glyph), white);
        painter.fillRect(pixels(fx + glyph - edge, fy, edge, glyph), white);
    }
}

} // namespace e2d

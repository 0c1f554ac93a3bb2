/*
 * Keeps the play clock: play starts a stretch, update moves it on and then calls afterStep.
 * Pausing and stopping both halt update, but resume clears only the pause; a completed process
 * needs play or setComplete(false).
 */
#include "editor-support/studio/armature/ProcessBase.h"

#include <cmath>

namespace studio {

void ProcessBase::play(int blendInFrames, int /*passLength*/, int /*loop*/, int easing)
{
    _complete = false;
    _paused = false;
    _playing = true;
    _currentFrame = 0.0f;
    _stretchLength = blendInFrames;
    _easing = easing;
}

void ProcessBase::pause()
{
    _paused = true;
    _playing = false;
}

void ProcessBase::resume()
{
    _paused = false;
    _playing = true;
}

void ProcessBase::stop()
{
    _complete = true;
    _playing = false;
}

void ProcessBase::update(float dt)
{
    if (_complete || _paused) {
        return;
    }
    if (_frameCount <= 0 || dt > 1.0f) {
        return;
    }
    if (_stretchLength <= 0) {
        _progress = 1.0f;
        _currentFrame = 0.0f;
    } else {
        // Progress is taken before the wrap so that afterStep can see the overshoot: in a stretch
        // of 10, frame 10.5 gives progress 1.05 and leaves _currentFrame at 0.5.
        _currentFrame += _clockScale * (dt / _frameInterval);
        _progress = _currentFrame / static_cast<float>(_stretchLength);
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_stretchLength));
    }
    afterStep();
}

int ProcessBase::getCurrentFrameIndex()
{
    // With progress 0.5 and 11 frames this gives index 5.
    _reachedFrameIndex = static_cast<int>(_progress * static_cast<float>(_frameCount - 1));
    return _reachedFrameIndex;
}

void ProcessBase::jumpToFrame(int frameIndex)
{
    if (_loopState == LOOP_ENTER_ONCE) {
        _loopState = LOOP_ONCE;
    } else if (_loopState == LOOP_ENTER_REPEAT) {
        _loopState = LOOP_REPEAT;
    }
    // The stretch becomes the full pass, since the blend-in is skipped.
    _reachedFrameIndex = frameIndex;
    _stretchLength = _passLength;
}

} // namespace studio

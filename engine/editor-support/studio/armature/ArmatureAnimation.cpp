/*
 * Drives one movement of an armature through a base clock plus a tween for each bone that has
 * keyframes in it. A play call looks the movement up, starts the clock and rebuilds the list of
 * active tweens; pause, resume, stop and seeking then act on that list together with the clock.
 * Each update steps the clock, then the tweens, and hands out the queued events last. When the
 * clock passes the end of a stretch, afterStep moves the loop state on and, for a finished
 * movement, asks the playlist for its next name.
 */
#include "editor-support/studio/armature/ArmatureAnimation.h"

#include "base/Log.h"
#include "base/RefMaking.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Tween.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace studio {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature)
{
    auto* animation = new (std::nothrow) ArmatureAnimation();
    if (animation && animation->init(armature)) {
        animation->autorelease();
        return animation;
    }
    // Covers both failures: deleting null does nothing, and an object whose init failed has not
    // been handed to anyone else.
    delete animation;
    return nullptr;
}

ArmatureAnimation::~ArmatureAnimation()
{
    // The animation data and the user object are the references given back here. The armature and
    // the tweens are plain pointers this object never retains, so they need no release.
    if (_animationData) {
        _animationData->release();
    }
    if (_userObject) {
        _userObject->release();
    }
}

bool ArmatureAnimation::init(Armature* armature)
{
    // Not retained: the armature owns this animation, and a reference back would keep both alive
    // forever.
    _armature = armature;
    _activeTweens.clear();
    return true;
}

void ArmatureAnimation::pause()
{
    for (Tween* tween : _activeTweens) {
        tween->pause();
    }
    ProcessBase::pause();
}

void ArmatureAnimation::resume()
{
    for (Tween* tween : _activeTweens) {
        tween->resume();
    }
    ProcessBase::resume();
}

void ArmatureAnimation::stop()
{
    for (Tween* tween : _activeTweens) {
        tween->stop();
    }
    // With the list empty, a later pause, resume or seek no longer reaches the stopped tweens.
    _activeTweens.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale)
{
    if (speedScale == _speedScale) {
        return;
    }
    _speedScale = speedScale;
    // The clock scale is the product of both factors: a speed of 2 on a movement with scale 0.5
    // gives 1.0. With no movement the speed stands alone, and play() computes the product again.
    _clockScale = _currentMovement ? _currentMovement->scale * speedScale : speedScale;
    if (!_armature) {
        return;
    }
    for (const auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        bone->getTween()->setClockScale(_clockScale);
        if (Armature* child = bone->getChildArmature()) {
            if (ArmatureAnimation* childAnimation = child->getAnimation()) {
                // Child armatures receive the combined scale as their own speed, so the factors
                // multiply down the nesting. A child already at that speed returns early and its
                // own children are not visited.
                childAnimation->setSpeedScale(_clockScale);
            }
        }
    }
}

void ArmatureAnimation::play(const std::string& name, int blendInFrames, int loop)
{
    // An empty name leaves the current movement as it is, unlike an unknown name, which clears
    // _currentMovement below.
    if (name.empty() || !_animationData) {
        return;
    }
    _currentMovement = _animationData->getMovement(name);
    if (!_currentMovement) {
        return;
    }
    MovementData* movement = _currentMovement;
    _frameCount = movement->duration;
    _movementID = name;
    _clockScale = _speedScale * movement->scale;

    if (blendInFrames == -1) {
        blendInFrames = movement->blendInFrames;
    }
    // A tween length of 0 in the data means the movement's own duration: duration 20 with
    // tweenFrames 0 plays over 20 frames, with tweenFrames 40 over 40.
    const int tweenLength = movement->tweenFrames != 0 ? movement->tweenFrames : _frameCount;
    const int easing = movement->tweenEasing;
    if (loop < 0) {
        loop = movement->loop ? 1 : 0;
    }
    // A direct play() ends a running playlist. advancePlaylist() also comes through here and
    // therefore sets the flag again afterwards.
    _playlistActive = false;

    ProcessBase::play(blendInFrames, tweenLength, loop, easing);

    if (_frameCount != 0) {
        // Both states stand for the blend-in; afterStep() leaves them when that stretch ends and
        // then uses _passLength as the length of the movement proper.
        _loopState = loop != 0 ? LOOP_ENTER_REPEAT : LOOP_ENTER_ONCE;
        _passLength = tweenLength;
    } else {
        _loopState = LOOP_SINGLE_FRAME;
    }

    // Rebuilt from nothing, so the list holds just the tweens that have frames in the new
    // movement.
    _activeTweens.clear();
    if (!_armature) {
        return;
    }
    for (const auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        Tween* tween = bone->getTween();
        MovementBoneData* track = movement->getMovementBoneData(bone->getName());
        if (track && !track->frames.empty()) {
            _activeTweens.push_back(tween);
            track->duration = static_cast<float>(movement->duration);
            tween->play(track, blendInFrames, tweenLength, loop, easing);
            tween->setClockScale(_clockScale);
            if (Armature* child = bone->getChildArmature()) {
                if (ArmatureAnimation* childAnimation = child->getAnimation()) {
                    childAnimation->setSpeedScale(_clockScale);
                }
            }
        } else if (!bone->isIgnoreMovementBoneData()) {
            // A bone the movement does not animate gets display index -1 and a stopped tween,
            // unless it is set to ignore movement data, in which case it is left alone.
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    _armature->update(0.0f);
}

void ArmatureAnimation::playWithIndex(int index, int blendInFrames, int loop)
{
    // Without animation data the count is 0, so the range check rejects every index and the lookup
    // below never touches a null pointer.
    const int count = _animationData ? static_cast<int>(_animationData->movementNames.size()) : 0;
    if (index < 0 || index >= count) {
        e2d::log("ArmatureAnimation: movement index %d is outside 0..%d; nothing played", index, count - 1);
        return;
    }
    play(_animationData->movementNames[static_cast<std::size_t>(index)], blendInFrames, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& names, int blendInFrames, bool loop)
{
    _playlist = names;
    _playlistLoop = loop;
    _playlistBlendIn = blendInFrames;
    _playlistActive = true;
    _playlistIndex = 0;
    // Starts the first name at once and leaves _playlistIndex at 1 for the next call. An empty
    // list starts nothing.
    advancePlaylist();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& indexes, int blendInFrames, bool loop)
{
    const int count = _animationData ? static_cast<int>(_animationData->movementNames.size()) : 0;
    // Names are gathered in a local list first, so a bad index returns before the current playlist
    // has been changed.
    std::vector<std::string> names;
    names.reserve(indexes.size());
    for (int index : indexes) {
        if (index < 0 || index >= count) {
            e2d::log("ArmatureAnimation: movement index %d is outside 0..%d; list not played", index, count - 1);
            return;
        }
        names.push_back(_animationData->movementNames[static_cast<std::size_t>(index)]);
    }
    playWithNames(names, blendInFrames, loop);
}

void ArmatureAnimation::advancePlaylist()
{
    if (!_playlistActive) {
        return;
    }
    if (_playlistLoop) {
        if (!_playlist.empty()) {
            // play() may replace the list through a listener: copy the name.
            const std::string name = _playlist[_playlistIndex];
            // The index moves on before play(), so a list started from inside that call keeps its
            // own index. With three names it runs 0, 1, 2, 0; the check for an empty list also
            // keeps the modulo from dividing by zero.
            _playlistIndex = (_playlistIndex + 1) % _playlist.size();
            // Loop 0 makes the movement end in the completion branch of afterStep(), which calls
            // back here for the next name.
            play(name, _playlistBlendIn, 0);
        }
    } else if (_playlistIndex < _playlist.size()) {
        const std::string name = _playlist[_playlistIndex];
        ++_playlistIndex;
        play(name, _playlistBlendIn, 0);
    }
    // Undoes the reset in play(). After the last name of a list that does not loop, the flag stays
    // set, but the index equals the size and further calls play nothing.
    _playlistActive = true;
}

void ArmatureAnimation::forgetTween(Tween* tween)
{
    _activeTweens.erase(std::remove(_activeTweens.begin(), _activeTweens.end(), tween), _activeTweens.end());
}

void ArmatureAnimation::gotoAndPlay(int frameIndex)
{
    if (!_currentMovement) {
        e2d::log("ArmatureAnimation: no movement to seek in");
        return;
    }
    if (frameIndex < 0 || frameIndex >= _currentMovement->duration) {
        e2d::log("ArmatureAnimation: frame %d is outside movement '%s' (0..%d); ignored", frameIndex,
                 _movementID.c_str(), _currentMovement->duration - 1);
        return;
    }
    // The old value is kept because a frame listener may seek while deliverEvents() has events
    // muted; restoring false there would unmute them too early.
    const bool muted = _frameEventsMuted;
    _frameEventsMuted = true;
    _playing = true;
    _complete = false;
    _paused = false;

    jumpToFrame(frameIndex);
    // A movement of one frame has nowhere to go: it stays at its start.
    const int last = _currentMovement->duration - 1;
    // Dividing by the last index makes the final frame progress 1. In a movement of 21 frames,
    // reached frame 5 gives 5 / 20 = 0.25, and a stretch length of 40 then puts _currentFrame at
    // 10.
    _progress = last > 0 ? static_cast<float>(_reachedFrameIndex) / static_cast<float>(last) : 0.0f;
    _currentFrame = static_cast<float>(_stretchLength) * _progress;

    for (Tween* tween : _activeTweens) {
        tween->gotoAndPlay(frameIndex);
    }
    if (_armature) {
        _armature->update(0.0f);
    }
    _frameEventsMuted = muted;
}

void ArmatureAnimation::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    // Runs even if the seek was refused, so an invalid frame index still pauses the current
    // movement.
    pause();
}

void ArmatureAnimation::setAnimationData(AnimationData* data)
{
    e2d::assignRetained(_animationData, data);
}

void ArmatureAnimation::setUserObject(e2d::Ref* userObject)
{
    e2d::assignRetained(_userObject, userObject);
}

int ArmatureAnimation::getMovementCount() const
{
    return _animationData ? _animationData->getMovementCount() : 0;
}

std::string ArmatureAnimation::getCurrentMovementID() const
{
    return _complete ? std::string() : _movementID;
}

void ArmatureAnimation::queueMovementEvent(Armature* armature, MovementEventType kind, const std::string& movementID)
{
    if (_movementEventListener) {
        _movementEventQueue.push_back({armature, kind, movementID});
    }
}

void ArmatureAnimation::queueFrameEvent(Bone* bone, const std::string& eventName, int keyFrameIndex, int reachedFrame)
{
    if (_frameEventListener) {
        _frameEventQueue.push_back({bone, eventName, keyFrameIndex, reachedFrame});
    }
}

void ArmatureAnimation::afterStep()
{
    if (_progress < 1.0f) {
        return;
    }
    switch (_loopState) {
    case LOOP_SINGLE_FRAME:
    case LOOP_ONCE:
        // These flags are set and the event is queued before the playlist advances, because play()
        // starts new state and replaces _movementID; the queued event holds its own copy of the
        // finished name.
        _progress = 1.0f;
        _complete = true;
        _playing = false;
        queueMovementEvent(_armature, MOVEMENT_COMPLETE, _movementID);
        advancePlaylist();
        break;
    case LOOP_ENTER_ONCE:
        _loopState = LOOP_ONCE;
        // Time beyond the blend-in carries over into the movement. Progress 1.25 on a stretch of 8
        // leaves frame 2, and with a pass length of 20 the new progress is 0.1.
        _currentFrame = (_progress - 1.0f) * static_cast<float>(_stretchLength);
        _progress = _passLength != 0 ? _currentFrame / static_cast<float>(_passLength) : 1.0f;
        // If the overshoot already covers the whole pass, no start event is queued and progress
        // stays at 1 or more, so the next call completes the movement.
        if (_progress < 1.0f) {
            _stretchLength = _passLength;
            queueMovementEvent(_armature, MOVEMENT_START, _movementID);
        }
        break;
    case LOOP_ENTER_REPEAT:
        _loopState = LOOP_REPEAT;
        _progress = std::fmod(_progress, 1.0f);
        // Wraps by the blend-in length, so it has to come before _stretchLength is replaced: frame
        // 10 on a stretch of 8 becomes 2.
        _currentFrame = _stretchLength != 0 ? std::fmod(_currentFrame, static_cast<float>(_stretchLength)) : 0.0f;
        // At least 1, which keeps the divisor of the repeat branch below from being zero.
        _stretchLength = _passLength > 1 ? _passLength : 1;
        queueMovementEvent(_armature, MOVEMENT_START, _movementID);
        break;
    default:
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_stretchLength));
        queueMovementEvent(_armature, MOVEMENT_LOOP_COMPLETE, _movementID);
        break;
    }
}

void ArmatureAnimation::update(float dt)
{
    ProcessBase::update(dt);
    // Events are only queued here, so the list cannot change under the
    // walk.
    for (std::size_t i = 0; i < _activeTweens.size(); ++i) {
        _activeTweens[i]->update(dt);
    }
    deliverEvents();
}

void ArmatureAnimation::deliverEvents()
{
    if (_frameEventQueue.empty() && _movementEventQueue.empty()) {
        return;
    }
    // A listener that drops the last reference must not end the armature
    // before this frame is over.
    if (_armature) {
        _armature->retain();
        _armature->autorelease();
    }
    // Nor may one that rebuilds the armature (which lets go of this
    // animation) end it while its queues drain.
    retain();
    while (!_frameEventQueue.empty()) {
        QueuedFrameEvent event = std::move(_frameEventQueue.front());
        // Each event leaves the queue before its listener runs, so a nested delivery cannot hand
        // it out twice, and events the listener adds are picked up by the same loop.
        _frameEventQueue.pop_front();
        _frameEventsMuted = true;
        // Tested for each event, since an earlier listener call may have cleared the listener.
        if (_frameEventListener) {
            _frameEventListener(event.bone, event.eventName, event.keyFrameIndex, event.reachedFrame);
        }
        _frameEventsMuted = false;
    }
    // Frame events queued by a movement listener are not drained by this loop; they wait for a
    // later delivery.
    while (!_movementEventQueue.empty()) {
        QueuedMovementEvent event = std::move(_movementEventQueue.front());
        _movementEventQueue.pop_front();
        if (_movementEventListener) {
            _movementEventListener(event.armature, event.eventKind, event.movementID);
        }
    }
    // Must stay last: this may drop the final reference, after which no member can be touched.
    release();
}

} // namespace studio

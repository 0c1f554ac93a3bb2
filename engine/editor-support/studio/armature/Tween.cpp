/*
 * Plays one bone's track by writing interpolated poses into _tweenData, the record shared with the
 * bone. play chooses where to start, often with a blend from the current pose. After that the base
 * clock calls afterStep, which handles the end of a stretch, asks locateKeyFrames for the fraction
 * inside the current interval and passes it to writePose. beginInterval fills _fromFrame and
 * _delta, so it has to run before writePose can interpolate anything new.
 */
#include "editor-support/studio/armature/Tween.h"

#include "2d/easing/TweenFunction.h"
#include "base/Log.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/PoseMath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// Durations and scales come from the file and can be anything; a count of
// frames stays a whole number in range (a non-finite one is 0).
int wholeFrames(double frames)
{
    // The clamp comes before the cast because converting an out-of-range value to int is
    // undefined. 2.9 gives 2 and 1e12 gives INT_MAX.
    return std::isfinite(frames) ? static_cast<int>(std::clamp<double>(frames, INT_MIN, INT_MAX)) : 0;
}

} // namespace

namespace studio {

namespace {
constexpr double kBlendInQuarterTurn = 3.141592653589793 / 2.0;
// The custom curve reads eight control values.
constexpr int kCustomCurveParams = 8;
} // namespace

Tween* Tween::create(Bone* bone)
{
    auto* tween = new (std::nothrow) Tween();
    if (tween && tween->init(bone)) {
        tween->autorelease();
        return tween;
    }
    delete tween;
    return nullptr;
}

Tween::~Tween() = default;

bool Tween::init(Bone* bone)
{
    // Copying a default key frame clears both working records, including leftover easing
    // parameters.
    const FrameData fresh;
    _fromFrame->copy(&fresh);
    _delta->copy(&fresh);
    if (!bone) {
        return false;
    }
    _bone = bone;
    _tweenData = bone->getTweenData();
    // A negative index means that no display is shown.
    _tweenData->displayIndex = -1;
    if (Armature* armature = bone->getArmature()) {
        _animation = armature->getAnimation();
    }
    return true;
}

void Tween::play(MovementBoneData* track, int blendInFrames, int passLength, int loop, int easing)
{
    ProcessBase::play(blendInFrames, passLength, loop, easing);
    _loopState = loop != 0 ? LOOP_ENTER_REPEAT : LOOP_ENTER_ONCE;
    resetInterval();

    // Kept so that replaying the same track can be told apart from a change of track below.
    MovementBoneData* previous = _track;
    _track = track;
    if (!track || track->frames.empty()) {
        return;
    }
    _frameCount = wholeFrames(track->duration);

    FrameData* next = track->getFrameData(0);
    // Taking over the target's display index makes both ends agree on visibility, so beginInterval
    // blends from the current pose instead of treating one end as hidden.
    _tweenData->displayIndex = next->displayIndex;

    Armature* armature = _bone->getArmature();
    if (armature && armature->getArmatureData() && armature->getArmatureData()->dataVersion >= COMBINED_DATA_VERSION) {
        // The subtraction also removes the bone's scale, and adding 1 restores the neutral value:
        // a scale of 3 on a bone of 2 becomes 3 - 2 + 1 = 2.
        PoseMath::subtractPose(_tweenData, _bone->getBoneData());
        _tweenData->scaleX += 1.0f;
        _tweenData->scaleY += 1.0f;
    }

    if (_frameCount == 0) {
        _loopState = LOOP_SINGLE_FRAME;
        if (blendInFrames == 0) {
            beginInterval(next, next);
        } else {
            beginInterval(_tweenData, next);
        }
        // Clears any easing left from an earlier interval; a leftover kHoldStill would keep
        // afterStep from writing the pose.
        _intervalEasing = 0;
    } else if (track->frames.size() > 1) {
        // The track's scale stretches the pass: 20 frames at scale 1.5 become 30.
        _passLength = wholeFrames(static_cast<double>(passLength) * static_cast<double>(track->scale));
        if (loop != 0 && track->delay != 0.0f) {
            // A delayed looping track blends towards the point where its pass will begin: a delay
            // of 0.25 aims at 0.75 of the track, as in afterStep. locateKeyFrames runs first and
            // fills _fromFrame and _delta; writePose then overwrites _delta with the target pose,
            // which beginInterval takes as its end.
            beginInterval(_tweenData, writePose(locateKeyFrames(1.0f - track->delay), _delta));
        } else if (track == previous || blendInFrames == 0) {
            beginInterval(next, next);
        } else {
            beginInterval(_tweenData, next);
        }
    }
    // Shows the starting pose at once instead of waiting for the first update.
    writePose(0.0f);
}

void Tween::gotoAndPlay(int frameIndex)
{
    // Comes first because the lines below use the frame index and the stretch length it sets.
    jumpToFrame(frameIndex);
    resetInterval();
    _playing = true;
    _paused = false;
    _complete = false;
    // Frame 5 of 11 gives 0.5, and in a stretch of 20 the clock then stands at 10. A track of one
    // frame or none starts at 0, which avoids a division by zero.
    _progress = _frameCount > 1 ? static_cast<float>(_reachedFrameIndex) / static_cast<float>(_frameCount - 1) : 0.0f;
    _currentFrame = static_cast<float>(_stretchLength) * _progress;
}

void Tween::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    // Pausing has to come last, as gotoAndPlay clears the pause.
    pause();
}

// Works in two stages: a finished stretch first moves the loop state on, then p becomes the
// fraction to draw. A blend-in that ends in this step therefore already shows a pose of the pass
// itself.
void Tween::afterStep()
{
    float p = _progress;
    bool singleFrame = false;
    if (p >= 1.0f) {
        const auto completeOnce = [&] {
            _progress = 1.0f;
            _complete = true;
            _playing = false;
            p = 1.0f;
        };
        switch (_loopState) {
        case LOOP_SINGLE_FRAME:
            completeOnce();
            singleFrame = true;
            break;
        case LOOP_ENTER_ONCE:
            _loopState = LOOP_ONCE;
            // The blend-in's overshoot is carried into the pass: progress 1.05 of a 10-frame blend
            // is half a frame, or 0.025 of a 20-frame pass. An overshoot as long as the pass
            // completes it at once, and so does a pass shorter than one frame, which also keeps
            // zero out of the divisor.
            if (_passLength >= 1) {
                p = (p - 1.0f) * static_cast<float>(_stretchLength) / static_cast<float>(_passLength);
                _progress = p;
                if (p < 1.0f) {
                    _stretchLength = _passLength;
                    _currentFrame = p * static_cast<float>(_passLength);
                    resetInterval();
                } else {
                    completeOnce();
                }
            } else {
                completeOnce();
            }
            break;
        case LOOP_ONCE:
            completeOnce();
            break;
        case LOOP_ENTER_REPEAT:
            _loopState = LOOP_REPEAT;
            // At least 1, because the stretch is a divisor here and in the clock. Unlike a single
            // play, a loop drops the overshoot and starts at its delay point: a delay of 0.25 in
            // 20 frames starts at frame 15, progress 0.75.
            _stretchLength = _passLength > 1 ? _passLength : 1;
            if (_track && _track->delay != 0.0f) {
                _currentFrame = (1.0f - _track->delay) * static_cast<float>(_stretchLength);
                p = _progress = _currentFrame / static_cast<float>(_stretchLength);
            } else {
                p = _progress = _currentFrame = 0.0f;
            }
            resetInterval();
            break;
        default:
            // p keeps its value of 1 or more for this step, so locateKeyFrames sees the end of the
            // pass before the next lap.
            _currentFrame = std::fmod(_currentFrame, static_cast<float>(_stretchLength));
            break;
        }
    }
    if (!singleFrame) {
        // The sign of the state separates blend-ins from passes. A blend-in does not walk the key
        // frames but eases out along a quarter sine: 0.5 becomes about 0.71. The clock derives
        // progress anew from _currentFrame, so the easing does not build up.
        if (p < 1.0f && _loopState < 0) {
            p = static_cast<float>(std::sin(static_cast<double>(p) * kBlendInQuarterTurn));
            _progress = p;
        } else if (_loopState >= 0) {
            p = locateKeyFrames(p);
        }
    }
    // Such an interval leaves the pose alone, though beginInterval has already applied its key
    // frame's display, order and blending.
    if (_intervalEasing != kHoldStill) {
        writePose(p);
    }
}

float Tween::locateKeyFrames(float percent)
{
    if (!_track || _track->frames.empty()) {
        return 0.0f;
    }
    if (percent > 1.0f && _track->delay != 0.0f) {
        percent = std::fmod(percent, 1.0f);
    }
    const float playedTime = static_cast<float>(_frameCount - 1) * percent;

    // While the time stays inside the current interval the walk is skipped, so its key frame's
    // event is not queued again.
    if (playedTime < static_cast<float>(_intervalStart) ||
        playedTime >= static_cast<float>(_intervalStart + _intervalLength)) {
        const e2d::Vector<FrameData*>& frames = _track->frames;
        const int n = static_cast<int>(frames.size());
        FrameData* first = frames.at(0);
        FrameData* last = frames.at(static_cast<std::size_t>(n - 1));

        if (playedTime < static_cast<float>(first->frameIndex)) {
            beginInterval(first, first);
            return _progress;
        }
        if (playedTime >= static_cast<float>(last->frameIndex)) {
            // The first arrival at the end still walks, so that the last key frame is entered and
            // its event queued; later calls just hold it.
            if (_lastFrameReached) {
                beginInterval(last, last);
                return _progress;
            }
            _lastFrameReached = true;
        } else {
            _lastFrameReached = false;
        }

        FrameData* from = nullptr;
        FrameData* to = nullptr;
        // Key frames out of order never meet the stop test: one lap round
        // the track and a bit is as far as a sound track can walk.
        for (int steps = 0;; ++steps) {
            if (steps > 2 * n + 1) {
                e2d::log("Tween: key frames of bone '%s' are out of order; walk stopped",
                         _bone ? _bone->getName().c_str() : "");
                break;
            }
            // The walk resumes where the previous interval ended and goes round past the last key
            // frame, which suits a looping track.
            _fromIndex = _toIndex;
            from = frames.at(static_cast<std::size_t>(_fromIndex));
            _intervalStart = from->frameIndex;
            _toIndex = _fromIndex + 1;
            if (_toIndex >= n) {
                _toIndex = 0;
            }
            to = frames.at(static_cast<std::size_t>(_toIndex));

            // Queued before the stop test, so key frames jumped over by a long step raise their
            // events too.
            if (!from->event.empty() && _animation && !_animation->isFrameEventsMuted()) {
                _animation->queueFrameEvent(_bone, from->event, from->frameIndex, wholeFrames(playedTime));
            }
            if (playedTime == static_cast<float>(from->frameIndex) || (_lastFrameReached && _fromIndex == n - 1) ||
                (static_cast<float>(from->frameIndex) <= playedTime &&
                 playedTime < static_cast<float>(to->frameIndex))) {
                break;
            }
        }
        _intervalLength = to->frameIndex - from->frameIndex;
        _intervalEasing = from->tweenEasing;
        beginInterval(from, to, false);
    }

    // Two key frames on the same frame make an empty interval; 0 avoids dividing by its length.
    float factor = _intervalLength == 0
                       ? 0.0f
                       : (playedTime - static_cast<float>(_intervalStart)) / static_cast<float>(_intervalLength);
    // The key frame's own easing wins; 0 falls back to the one given to play.
    const int curve = _intervalEasing != 0 ? _intervalEasing : _easing;
    if (curve != 0 && curve != kHoldStill && !_lastFrameReached) {
        float* params = _fromFrame->easingParams;
        // A custom curve with fewer than eight values is padded with zeros, so the curve function
        // does not read past the end of a short or null array.
        float padded[kCustomCurveParams] = {};
        if (curve == e2d::tweenfunc::CUSTOM_EASING && _fromFrame->easingParamCount < kCustomCurveParams) {
            for (int i = 0; i < _fromFrame->easingParamCount; ++i) {
                padded[i] = params[i];
            }
            params = padded;
        }
        factor = e2d::tweenfunc::tweenTo(factor, curve, params);
    }
    return factor;
}

void Tween::beginInterval(FrameData* from, FrameData* to, bool limit)
{
    // A hidden key frame lends no pose: when just one end is hidden, the visible end supplies
    // _fromFrame, and computeDelta gets the same key frame for both ends. The bone thus does not
    // slide to or from the hidden pose.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        _fromFrame->copy(to);
        _delta->computeDelta(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        _fromFrame->copy(from);
        _delta->computeDelta(to, to, limit);
    } else {
        _fromFrame->copy(from);
        _delta->computeDelta(from, to, limit);
    }
    if (!from->tweenFrame) {
        if (from != _tweenData) {
            _tweenData->copy(from);
        }
        // The copy above brought in false. Left so, a later blend starting from _tweenData would
        // be held at its first pose by writePose.
        _tweenData->tweenFrame = true;
    }
    // Gets the real start, not the substitute chosen above, so a hidden key frame still hides the
    // display.
    applyKeyFrame(from);
}

FrameData* Tween::writePose(float percent, FrameData* node)
{
    if (!node) {
        node = _tweenData;
    }
    // A key frame that does not tween holds its pose through the whole interval.
    if (!_fromFrame->tweenFrame) {
        percent = 0.0f;
    }
    // node may be _delta itself, as play passes it: each field of _delta is read before it is
    // overwritten. For example, 10 with a delta of 20 at 0.25 gives 15.
    node->x = _fromFrame->x + percent * _delta->x;
    node->y = _fromFrame->y + percent * _delta->y;
    node->skewX = _fromFrame->skewX + percent * _delta->skewX;
    node->skewY = _fromFrame->skewY + percent * _delta->skewY;
    node->scaleX = _fromFrame->scaleX + percent * _delta->scaleX;
    node->scaleY = _fromFrame->scaleY + percent * _delta->scaleY;
    _bone->setTransformDirty(true);
    if (_delta->hasColorInfo) {
        writeColor(percent, node);
    }
    return node;
}

void Tween::writeColor(float percent, FrameData* node)
{
    // In single precision as the key frames were made; the result is held to
    // the range of an int, as eased percents can overshoot far-out values.
    const auto channel = [percent](int from, int delta) {
        const float value = static_cast<float>(from) + static_cast<float>(delta) * percent;
        return std::isfinite(value) ? static_cast<int>(std::clamp<double>(value, INT_MIN, INT_MAX)) : 0;
    };
    // Fractions are cut off: alpha 255 with a delta of -255 at 0.5 is 127.5 and becomes 127.
    node->alpha = channel(_fromFrame->alpha, _delta->alpha);
    node->red = channel(_fromFrame->red, _delta->red);
    node->green = channel(_fromFrame->green, _delta->green);
    node->blue = channel(_fromFrame->blue, _delta->blue);
    _bone->updateColor();
}

void Tween::applyKeyFrame(FrameData* keyFrame)
{
    if (!keyFrame) {
        return;
    }
    DisplayManager* displays = _bone->getDisplayManager();
    // While a display is forced, key frames must not switch it; order, blending and nested
    // movements still apply.
    if (!displays->isForceChangeDisplay()) {
        displays->changeDisplayWithIndex(keyFrame->displayIndex, false);
    }
    // updateZOrder takes no argument, so the new order has to be stored first.
    _tweenData->zOrder = keyFrame->zOrder;
    _bone->updateZOrder();
    _bone->setBlendFunc(keyFrame->blendFunc);
    if (Armature* child = _bone->getChildArmature()) {
        // An empty movement name leaves the nested armature playing whatever it was playing.
        if (!keyFrame->movement.empty() && child->getAnimation()) {
            child->getAnimation()->play(keyFrame->movement, -1, -1);
        }
    }
}

} // namespace studio

#pragma once
// Plays one bone's track of a movement: walks the key frames as its clock
// advances, interpolates between the key frame it left and the one it
// approaches with that interval's easing curve, and applies what arriving
// at a key frame brings (display, drawing order, blending, a nested
// armature's movement, frame events). Owned by its bone.

#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/MovementBoneData.h"
#include "editor-support/studio/armature/ProcessBase.h"

namespace studio {

class ArmatureAnimation;
class Bone;

class Tween : public ProcessBase {
public:
    // Autoreleased; null when allocation or init fails.
    static Tween* create(Bone* bone);

    Tween() = default;
    ~Tween() override;

    void afterStep() override;

    virtual bool init(Bone* bone);
    virtual void play(MovementBoneData* track, int blendInFrames, int passLength, int loop, int easing);
    // Seeks to the frame; the next update finds the key-frame interval.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setTrack(MovementBoneData* track) { _track = track; }
    virtual MovementBoneData* getTrack() const { return _track; }
    // The interpolation factor inside the current key-frame interval for a
    // fraction of the movement; queues the events of key frames passed.
    virtual float locateKeyFrames(float percent);
    virtual void beginInterval(FrameData* from, FrameData* to, bool limit = true);
    // fromFrame + percent × delta into node (the bone's tween data when
    // null); returns node.
    virtual FrameData* writePose(float percent, FrameData* node = nullptr);
    virtual void writeColor(float percent, FrameData* node);
    virtual void applyKeyFrame(FrameData* keyFrame);

    void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    ArmatureAnimation* getAnimation() const { return _animation; }

    // Easing number of an interval that holds the pose still.
    static constexpr int kHoldStill = 10000;

protected:
    void resetInterval() { _fromIndex = _toIndex = _intervalLength = _intervalStart = 0; }

    MovementBoneData* _track = nullptr;
    FrameData* _tweenData = nullptr;
    FrameData _fromFrameStorage;
    FrameData _deltaStorage;
    FrameData* _fromFrame = &_fromFrameStorage;
    FrameData* _delta = &_deltaStorage;
    Bone* _bone = nullptr;
    int _intervalEasing = 0;
    int _intervalLength = 0;
    int _intervalStart = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    ArmatureAnimation* _animation = nullptr;
    bool _lastFrameReached = false;
};

} // namespace studio

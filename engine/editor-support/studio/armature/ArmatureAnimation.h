#pragma once
// Plays the movements of an armature's animation data: one clock for the
// movement, one tween per animated bone, and the movement and frame events
// raised while a frame is computed, delivered to the listeners after every
// tween of the frame has stepped (frame events first, then movement events,
// each in the order raised). Owned by its armature; main thread only.

#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ProcessBase.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace studio {

class Armature;
class Bone;
class Tween;

enum MovementEventType {
    // The blend-in is over and the movement proper begins.
    MOVEMENT_START = 0,
    // A movement played once (or a single-frame one) has finished.
    MOVEMENT_COMPLETE = 1,
    // A looping movement wrapped around.
    MOVEMENT_LOOP_COMPLETE = 2,
};

struct QueuedFrameEvent {
    Bone* bone = nullptr;
    std::string eventName;
    int keyFrameIndex = 0;
    int reachedFrame = 0;
};

struct QueuedMovementEvent {
    Armature* armature = nullptr;
    MovementEventType eventKind = MOVEMENT_START;
    std::string movementID;
};

class ArmatureAnimation : public ProcessBase {
public:
    using MovementEventListener =
        std::function<void(Armature* armature, MovementEventType kind, const std::string& movementID)>;
    using FrameEventListener =
        std::function<void(Bone* bone, const std::string& eventName, int keyFrameIndex, int reachedFrame)>;

    // Autoreleased; null when allocation or init fails.
    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;
    void afterStep() override;

    virtual bool init(Armature* armature);
    virtual void setSpeedScaleAlias(float speedScale) { setSpeedScale(speedScale); }
    virtual float getSpeedScaleAlias() const { return getSpeedScale(); }
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }
    // Frames last 1/60 s of movement time; kept for callers that set it.
    virtual void setFrameInterval(float /*interval*/) {}
    // -1 takes the movement's own blend-in and loop. An unknown name leaves
    // no current movement (the bones keep their last pose).
    virtual void play(const std::string& name, int blendInFrames = -1, int loop = -1);
    virtual void playWithIndexAlias(int index, int blendInFrames = -1, int loop = -1)
    {
        playWithIndex(index, blendInFrames, loop);
    }
    // An index outside the movement list plays nothing (logged).
    virtual void playWithIndex(int index, int blendInFrames = -1, int loop = -1);
    // Plays the movements one after another, each once; with loop the list
    // starts over after its last name.
    virtual void playWithNames(const std::vector<std::string>& names, int blendInFrames = -1, bool loop = true);
    // The whole list is refused (logged) when an index is out of range.
    virtual void playWithIndexes(const std::vector<int>& indexes, int blendInFrames = -1, bool loop = true);
    // Seeks without raising frame events; frames outside the movement are
    // ignored (logged).
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }
    virtual e2d::Ref* getUserObject() { return _userObject; }
    virtual const e2d::Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(e2d::Ref* userObject);

    int getMovementCount() const;
    // "" once the movement completed.
    std::string getCurrentMovementID() const;
    MovementData* getCurrentMovement() const { return _currentMovement; }
    void setMovementEventCallFunc(MovementEventListener listener) { _movementEventListener = std::move(listener); }
    void setFrameEventCallFunc(FrameEventListener listener) { _frameEventListener = std::move(listener); }
    // Dropped while no listener of its kind is set.
    void queueMovementEvent(Armature* armature, MovementEventType kind, const std::string& movementID);
    void queueFrameEvent(Bone* bone, const std::string& eventName, int keyFrameIndex, int reachedFrame);
    void advancePlaylist();
    // Drops the tween of a bone leaving the armature from this movement.
    void forgetTween(Tween* tween);

    bool isFrameEventsMuted() const { return _frameEventsMuted; }
    const std::vector<Tween*>& getActiveTweens() const { return _activeTweens; }

protected:
    void deliverEvents();

    AnimationData* _animationData = nullptr;
    float _speedScale = 1.0f;
    MovementData* _currentMovement = nullptr;
    Armature* _armature = nullptr;
    std::string _movementID;
    std::vector<Tween*> _activeTweens;
    bool _frameEventsMuted = false;
    std::deque<QueuedFrameEvent> _frameEventQueue;
    std::deque<QueuedMovementEvent> _movementEventQueue;
    std::vector<std::string> _playlist;
    bool _playlistActive = false;
    bool _playlistLoop = false;
    std::size_t _playlistIndex = 0;
    int _playlistBlendIn = -1;
    e2d::Ref* _userObject = nullptr;
    MovementEventListener _movementEventListener;
    FrameEventListener _frameEventListener;
};

} // namespace studio

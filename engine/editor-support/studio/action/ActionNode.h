#pragma once
// The track of one widget in an older UI file's animation: five lists of
// key frames (move, scale, rotation, tint, fade), read from the file, turned
// into one engine action that runs on the widget, and able to show the
// widget's state at any moment of the timeline. Frame positions are frame
// indices; seconds are frame indices times the animation's unit time.
//
// Frames with a negative index, or an index below the one before it in the
// same list, are refused (one log line per track). A track whose widget is
// not found builds nothing and is done at once. Main thread only.

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/studio/action/ActionFrame.h"

#include <rapidjson/fwd.h>

namespace e2d {
class Action;
class Node;
class Spawn;
} // namespace e2d

namespace studio {

class BinDocLoader;
struct stExpBinNode;

class ActionNode : public e2d::Ref {
public:
    static constexpr int kFrameKinds = 5;

    ActionNode() = default;
    ~ActionNode() override;

    // Shows the widget as it is `time` seconds into the timeline; true when
    // the last list that has a frame at or after that time placed it there.
    virtual bool showStateAtTime(float time);
    // Starts the track's action on the widget (nothing without widget or
    // frames); stopAction stops it.
    virtual void playAction();
    virtual void stopAction();
    // Reads a track object ("ActionTag", "actionframelist") and binds it to
    // the widget of that action tag under `root`.
    virtual void initWithDictionary(const rapidjson::Value& dic, e2d::Ref* root);
    // The same from a binary document's track node.
    virtual void initWithBinary(BinDocLoader* loader, stExpBinNode* node, e2d::Ref* root);
    // True when nothing is running (also before the first play).
    virtual bool isDone();
    // The animated object when it is a node.
    virtual e2d::Node* getActionNode();
    // Rebuilds the track's spawn from the frames; null without object or
    // frames.
    virtual e2d::Spawn* rebuildActions();
    virtual void runAction();
    // The widget under `root` (when it is a widget) with this track's action
    // tag becomes the object; nothing changes when there is none.
    virtual void bindToRoot(e2d::Ref* root);
    // Starts `destFrame`'s action from `srcFrame` (may be null) on the node
    // and advances it at once to `delayTime` (0..1) of `duration`.
    virtual void runEasedStep(float duration, float delayTime, ActionFrame* srcFrame, ActionFrame* destFrame);

    // Stores the seconds per frame index and rebuilds the actions.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    void setObject(e2d::Ref* object);
    e2d::Ref* getObject() const { return _object; }
    // The smallest first index over the non-empty lists (at most 99999), the
    // largest last index; 0 when there are no frames.
    int getFirstFrameIndex() const;
    int getLastFrameIndex() const;
    // The frames of one kind (FrameType), in timeline order.
    const e2d::Vector<ActionFrame*>& getFrames(FrameType kind) const { return _frames[static_cast<int>(kind)]; }

protected:
    // Appends when the index is in order; counts a refusal otherwise.
    void addFrame(FrameType kind, ActionFrame* frame, int* refused);
    void logRefused(int refused) const;

    float _unitTime = 0.1f;
    int _actionTag = 0;
    e2d::Spawn* _spawn = nullptr;
    e2d::Action* _runningAction = nullptr;
    e2d::Ref* _object = nullptr;
    e2d::Vector<ActionFrame*> _frames[kFrameKinds];
};

} // namespace studio

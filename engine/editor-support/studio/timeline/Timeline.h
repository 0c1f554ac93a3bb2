#pragma once
// The key frames of one property of one node, in ascending frame index. The
// timeline keeps a cursor on the current key: a jump (gotoFrame) searches for
// the key, a step (stepToFrame) walks forward to it, entering in passing the
// keys that ask for it. Then the current key interpolates towards the next.
// Main thread only.

#include "base/Ref.h"
#include "base/Vector.h"

namespace e2d {
class Node;
}

namespace studio {
namespace timeline {

class ActionTimeline;
class Frame;

class Timeline : public e2d::Ref {
public:
    static Timeline* create();

    ~Timeline() override;

    virtual void gotoFrame(int frameIndex);
    virtual void stepToFrame(int frameIndex);

    virtual const e2d::Vector<Frame*>& getFrames() const { return _frames; }
    // Retains the frame and makes this its timeline.
    virtual void addFrame(Frame* frame);
    // index in 0 .. number of frames; other indices are refused.
    virtual void insertFrame(Frame* frame, int index);
    virtual void removeFrame(Frame* frame);

    virtual void setActionTag(int tag) { _actionTag = tag; }
    virtual int getActionTag() const { return _actionTag; }

    // Gives the node to every frame; not retained.
    virtual void setNode(e2d::Node* node);
    virtual e2d::Node* getNode() const { return _node; }

    virtual void setActionTimeline(ActionTimeline* action) { _actionTimeline = action; }
    virtual ActionTimeline* getActionTimeline() const { return _actionTimeline; }

    // A timeline with the same tag and a clone of every frame; autoreleased.
    virtual Timeline* clone() const;

protected:
    Timeline() = default;

    virtual void applyCurrentFrame(unsigned int frameIndex);
    virtual void seekKeyFrame(unsigned int frameIndex);
    virtual void advanceKeyFrame(unsigned int frameIndex);

    unsigned int keyIndex(std::size_t position) const;

    e2d::Vector<Frame*> _frames;
    Frame* _currentKeyFrame = nullptr; // not retained
    unsigned int _currentKeyFrameIndex = 0;
    unsigned int _fromIndex = 0;
    unsigned int _toIndex = 0;
    unsigned int _betweenDuration = 0;
    int _actionTag = 0;
    ActionTimeline* _actionTimeline = nullptr; // not retained
    e2d::Node* _node = nullptr;                // not retained
};

} // namespace timeline
} // namespace studio

#pragma once
// The display list of one bone and the display it shows: key frames choose
// the index, programs may switch by index or name and add or remove
// displays. Answers hit tests and bounds for the shown display. Owned by its
// bone.

#include "2d/core/Node.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"

#include <string>

namespace studio {

class Bone;

class DisplayManager : public e2d::Ref {
public:
    // Autoreleased, with the list of the bone's data; null when allocation
    // fails.
    static DisplayManager* create(Bone* bone);

    DisplayManager() = default;
    ~DisplayManager() override;

    // Rebuilds the list from the data's displays; the shown display stays.
    virtual void buildDisplayList(BoneData* boneData);
    virtual void showEntry(DecorativeDisplay* entry);
    virtual DecorativeDisplay* getCurrentEntry() const { return _currentEntry; }
    // Null for an index outside the list.
    virtual DecorativeDisplay* getEntry(int index) const;
    // Stored only while a display is shown.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    // Whether the shown sprite display holds the world point.
    virtual bool containPoint(const e2d::Vec2& point) const;
    virtual bool containPoint(float x, float y) const;
    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

    bool init(Bone* bone);
    // Replaces the entry at index, or appends one for an index outside the
    // list.
    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(e2d::Node* display, int index);
    void removeDisplay(int index);
    const e2d::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decorativeDisplays; }
    // -1 hides the display; an index outside the list hides it too (logged
    // once per bone).
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    e2d::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    int getDisplayRenderNodeType() const { return _displayRenderNodeType; }
    int getCurrentDisplayIndex() const { return _displayIndex; }
    e2d::Size getContentSize() const;
    e2d::Rect getBoundingBox() const;
    e2d::Vec2 getAnchorPoint() const;
    e2d::Vec2 getAnchorPointInPoints() const;

    // Takes a display node off its parent: a child is removed with cleanup,
    // a node that only points at a parent (particle displays) lets go.
    static void detachDisplayNode(e2d::Node* node);

protected:
    DecorativeDisplay* entryFor(int index);
    void refreshIfCurrent(int index);

    e2d::Vector<DecorativeDisplay*> _decorativeDisplays;
    e2d::Node* _displayRenderNode = nullptr;
    int _displayRenderNodeType = CS_DISPLAY_MAX;
    DecorativeDisplay* _currentEntry = nullptr;
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    Bone* _bone = nullptr;
    // Key frames naming a missing display are logged once per bone.
    bool _missingDisplayLogged = false;
};

} // namespace studio

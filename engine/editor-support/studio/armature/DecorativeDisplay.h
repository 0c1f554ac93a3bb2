#pragma once
// One entry of a bone's display list: the node shown, the data it was built
// from, and the collision detector of its texture (all retained).

#include "2d/core/Node.h"
#include "base/Ref.h"
#include "editor-support/studio/armature/DisplayData.h"

namespace studio {

class ColliderDetector;

class DecorativeDisplay : public e2d::Ref {
public:
    // Autoreleased; null when allocation fails.
    static DecorativeDisplay* create();

    DecorativeDisplay() = default;
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    virtual void setDisplay(e2d::Node* display);
    virtual e2d::Node* getDisplay() const { return _display; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return _displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

protected:
    e2d::Node* _display = nullptr;
    DisplayData* _displayData = nullptr;
    ColliderDetector* _colliderDetector = nullptr;
};

} // namespace studio

#pragma once
// The collision bodies of one sprite display. While the display is its
// bone's current one the detector is active and each frame in which the
// bone moved places every contour into the armature's parent space; there
// is no physics behind it, callers read the placed vertices.

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/studio/armature/ColliderBody.h"
#include "math/Mat4.h"

namespace studio {

class Bone;

class ColliderDetector : public e2d::Ref {
public:
    // Autoreleased; null when allocation fails.
    static ColliderDetector* create(Bone* bone);

    ColliderDetector() = default;
    ~ColliderDetector() override = default;

    // Drops every body.
    virtual bool init();
    virtual bool init(Bone* bone);
    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

    void addContour(ContourData* contour);
    void addContours(const e2d::Vector<ContourData*>& contours);
    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }
    const e2d::Vector<ColliderBody*>& getBodies() const { return _bodies; }
    // Places every contour through t; nothing while inactive.
    void updateTransform(const e2d::Mat4& t);

protected:
    e2d::Vector<ColliderBody*> _bodies;
    Bone* _bone = nullptr;
    bool _active = false;
};

} // namespace studio

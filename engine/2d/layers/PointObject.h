#pragma once
// One parallax child's record: how much of the parallax node's movement it
// follows (ratio) and where it sits relative to that (offset). The child is
// not retained; the parallax node drops the record when the child leaves.

#include "base/Ref.h"
#include "math/Vec2.h"

namespace e2d {

class Node;

class PointObject : public Ref {
public:
    // Autoreleased.
    static PointObject* create(const Vec2& ratio, const Vec2& offset);

    ~PointObject() override;

    const Vec2& getRatio() const { return _ratio; }
    void setRatio(const Vec2& ratio) { _ratio = ratio; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    Node* getChild() const { return _child; }
    void setChild(Node* child) { _child = child; }

private:
    PointObject(const Vec2& ratio, const Vec2& offset) : _ratio(ratio), _offset(offset) {}

    Vec2 _ratio;
    Vec2 _offset;
    Node* _child = nullptr;
};

} // namespace e2d

#pragma once
// Keeps its target (usually a layer) placed so that the followed node sits
// at the centre of the window, shifted by an offset; with a world rectangle
// the target stays where the window shows only the world. A world smaller
// than the window in both directions leaves the target where it is. The
// window size is read once, when the action is made. Done as soon as the
// followed node stops running.

#include "2d/actions/Action.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace e2d {

class Follow : public Action {
public:
    // A zero rectangle means no boundary. Null (after a log line) without a
    // followed node.
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
    static Follow* createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);
    bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);
    bool initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);

    bool isBoundarySet() const { return _boundarySet; }
    void setBoundarySet(bool value) { _boundarySet = value; }
    bool isBoundaryFullyCovered() const { return _boundaryFullyCovered; }
    float getLeftBoundary() const { return _leftBoundary; }
    float getRightBoundary() const { return _rightBoundary; }
    float getTopBoundary() const { return _topBoundary; }
    float getBottomBoundary() const { return _bottomBoundary; }

    Follow* clone() const override;
    // The same follow: following has no opposite.
    Follow* reverse() const override;
    bool isDone() const override;
    void step(float dt) override;

    ~Follow() override;

protected:
    Follow() = default;

    Node* _followedNode = nullptr;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    Vec2 _halfScreenSize;
    Vec2 _fullScreenSize;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _offsetX = 0.0f;
    float _offsetY = 0.0f;
    Rect _worldRect = Rect::ZERO;
};

} // namespace e2d

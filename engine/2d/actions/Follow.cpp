/*
 * Moves the target opposite to a followed node, so that the node appears at a fixed point of the
 * window. The create methods all end in initWithTargetAndOffset, which retains the node and works
 * out the limits of the target's position. step then computes the position outright from the
 * node's, not from dt or the target's earlier place.
 */
#include "2d/actions/Follow.h"

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "base/Log.h"
#include "base/RefMaking.h"

#include <algorithm>

namespace e2d {

Follow* Follow::create(Node* followedNode, const Rect& rect)
{
    return createWithOffset(followedNode, 0.0f, 0.0f, rect);
}

Follow* Follow::createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect)
{
    return initAutoreleased(new Follow(), [&](Follow* made) {
        return made->initWithTargetAndOffset(followedNode, xOffset, yOffset, rect);
    });
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect)
{
    return initWithTargetAndOffset(followedNode, 0.0f, 0.0f, rect);
}

bool Follow::initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect)
{
    if (!followedNode) {
        log("Follow::initWithTarget error: followedNode is nullptr!");
        return false;
    }
    // Retained before the old node is released, so that initialising again with the same node
    // cannot destroy it in between.
    followedNode->retain();
    if (_followedNode)
        _followedNode->release();
    _followedNode = followedNode;
    _worldRect = rect;
    _boundarySet = !rect.equals(Rect::ZERO);
    _boundaryFullyCovered = false;

    const Size winSize = Director::hasInstance() ? Director::getInstance()->getWinSize() : Size(0, 0);
    _fullScreenSize = Vec2(winSize.width, winSize.height);
    _halfScreenSize = Vec2(winSize.width * 0.5f + xOffset, winSize.height * 0.5f + yOffset);
    _offsetX = xOffset;
    _offsetY = yOffset;

    if (_boundarySet) {
        // The limits are target positions, hence the negated world edges. A world of 1000 by 800
        // at the origin in a 480 by 320 window gives left -520, right 0, bottom -480 and top 0.
        _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
        _rightBoundary = -rect.origin.x;
        _topBoundary = -rect.origin.y;
        _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);
        // A world narrower than the window: centre it.
        if (_rightBoundary < _leftBoundary)
            _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
        // Same centring for the height: a world 200 high at the origin in a window 320 high gives
        // bottom 120 and top 0, so both become 60.
        if (_topBoundary < _bottomBoundary)
            _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
        // Both ranges are single points, which also happens when the world is exactly as large as
        // the window.
        if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary)
            _boundaryFullyCovered = true;
    }
    return true;
}

Follow::~Follow()
{
    if (_followedNode)
        _followedNode->release();
}

Follow* Follow::clone() const
{
    // Goes through the full initialisation, so the copy retains the node itself and reads the
    // window size anew.
    return createWithOffset(_followedNode, _offsetX, _offsetY, _worldRect);
}

Follow* Follow::reverse() const
{
    return clone();
}

bool Follow::isDone() const
{
    return !_followedNode || !_followedNode->isRunning();
}

void Follow::step(float /*dt*/)
{
    if (!_target || !_followedNode)
        return;
    if (_boundarySet) {
        if (_boundaryFullyCovered)
            return;
        // In a 480 by 320 window without offset, a node at (300, 200) puts the target at (-60,
        // -40); a node at x 100 would give 140, which a right limit of 0 cuts to 0.
        const Vec2 p = _halfScreenSize - _followedNode->getPosition();
        _target->setPosition(
            Vec2(std::clamp(p.x, std::min(_leftBoundary, _rightBoundary), std::max(_leftBoundary, _rightBoundary)),
                 std::clamp(p.y, std::min(_bottomBoundary, _topBoundary), std::max(_bottomBoundary, _topBoundary))));
    } else {
        _target->setPosition(_halfScreenSize - _followedNode->getPosition());
    }
}

} // namespace e2d

/*
 * Draws a scroll bar from a track, two end arrows and a knob, and fades it out when scrolling
 * stops. The node itself travels with the knob: updateForScroll turns the inner container's
 * position into the node's position, then updateLength shifts the track and arrows the opposite
 * way so that they appear fixed. Each updateForScroll with auto-hide on also restores full opacity
 * and restarts the timer that update counts down, while the touch notifications pause and resume
 * that countdown.
 */
#include "ui/scrolling/ScrollViewBar.h"

#include "2d/core/Utils.h"
#include "2d/sprites/Sprite.h"
#include "base/RefMaking.h"
#include "base/ScriptEvent.h"
#include "ui/core/Scale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {

// 14 x 21: a dark grey upward chevron on transparency.
const char* const kArrowImage = "iVBORw0KGgoAAAANSUhEUgAAAA4AAAAVCAYAAAB2Wd+"
                                "JAAAAQklEQVR42mMwMTFhIAczDCqNJ6CYPhpPoGGiNJ7AgYnWiNfJxPoLQ5wqGvGGIro8sZow1FFFI7HJjToah"
                                "3i2GmQaAa4q0/l9rlZ9AAAAAElFTkSuQmCC";
// 5 x 32: a dark grey bar, stretched between its caps.
const char* const kTrackImage = "iVBORw0KGgoAAAANSUhEUgAAAAUAAAAgCAYAAADaDrJgAAAAIUlEQVR42mMwMTGpAOITSLiCAZfgCXQ8KjgqSK"
                                "YgcakOAEyA3AFln/TzAAAAAElFTkSuQmCC";
// 15 x 15: a round grey knob on transparency.
const char* const kKnobImage = "iVBORw0KGgoAAAANSUhEUgAAAA8AAAAPCAYAAAA71pVKAAAARElEQVR42mNgwAKioqLyoPgZjM1ACCBpwIXzyNW"
                               "I3QASNGIaQKJGMCbXVoTtlGp+Ri4eQGdTFNoUxzNFKYzitE1OrgIAA11MpJGAWpcAAAAASUVORK5CYII=";

// The part that stretches, as x, y, width and height. Across the 5-wide image this leaves 2
// columns fixed, 1 stretching and 2 fixed.
const Rect kTrackCapInsets(2.0f, 3.0f, 1.0f, 11.0f);

} // namespace

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parent(parent), _direction(direction)
{
    // The fade sets opacity on this node only, so the sprites follow it through the cascade.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar() = default;

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction)
{
    return initAutoreleased(new (std::nothrow) ScrollViewBar(parent, direction));
}

bool ScrollViewBar::init()
{
    if (!ProtectedNode::init() || !_parent)
        return false;
    _upperArrow = utils::createSpriteFromBase64Cached(kArrowImage, "/__halfCircleImage");
    if (!_upperArrow)
        return false;
    _upperArrow->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperArrow, 1);

    _lowerArrow = Sprite::createWithTexture(_upperArrow->getTexture(), _upperArrow->getTextureRect(),
                                            _upperArrow->isTextureRectRotated());
    if (!_lowerArrow)
        return false;
    // Flipped about its bottom-centre anchor, the arrow hangs below its position and so lies
    // outside the track's lower end.
    _lowerArrow->setScaleY(-1.0f);
    _lowerArrow->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerArrow, 1);

    Sprite* trackImage = utils::createSpriteFromBase64Cached(kTrackImage, "/__bodybGImage");
    if (!trackImage)
        return false;
    _track = Scale9Sprite::createWithSpriteFrame(trackImage->getSpriteFrame(), kTrackCapInsets);
    if (!_track)
        return false;
    _track->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_track, 0);

    _knob = utils::createSpriteFromBase64Cached(kKnobImage, "/__bodyImage");
    if (!_knob)
        return false;
    _knob->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_knob, 2);

    updateForScroll(Vec2::ZERO);
    // The layout call above may have lit the bar and started the timer. Both are undone so that a
    // new bar stays hidden until it is scrolled.
    ProtectedNode::setOpacity(0);
    _autoHideRemainingTime = 0.0f;
    // Both directions lay their parts out along local y; the quarter turn puts that axis along the
    // view's width.
    if (_direction == ScrollView::Direction::HORIZONTAL)
        setRotation(90.0f);
    return true;
}

void ScrollViewBar::onEnter()
{
    // A script that takes the event ends the method here, before the update that drives the fade
    // is scheduled.
    if (offerToScriptExtended(kNodeScriptEnter))
        return;
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::updateForScroll(const Vec2& outOfBoundary)
{
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        ProtectedNode::setOpacity(_opacity);
    }
    const Layout* inner = _parent->getInnerContainer();
    if (!inner)
        return;
    const bool vertical = _direction == ScrollView::Direction::VERTICAL;
    const Size& innerSize = inner->getContentSize();
    const Size& viewSize = _parent->getContentSize();
    const float innerLength = vertical ? innerSize.height : innerSize.width;
    const float viewLength = vertical ? viewSize.height : viewSize.width;
    const float out = vertical ? outOfBoundary.y : outOfBoundary.x;
    // The container's origin goes negative as it moves down or left, so the sign is flipped: 0
    // means the bottom or left edge is showing.
    const float innerPosition = -(vertical ? inner->getPositionY() : inner->getPositionX());

    float denominator = innerLength - viewLength;
    // For a view of 200 and content of 600 at -100, the ratio is 100 / 400 = 0.25. The overshoot
    // also gives content that just fits a nonzero divisor while it is pulled.
    if (out != 0.0f)
        denominator += std::fabs(out);
    float ratio = 0.0f;
    if (denominator != 0.0f)
        ratio = std::clamp(innerPosition / denominator, 0.0f, 1.0f);
    // Taking off the knob's length and both margins keeps the knob within the track at ratios 0
    // and 1.
    const float along = _marginForLength + ratio * (viewLength - kKnobLength - 2.0f * _marginForLength);
    if (vertical)
        setPosition(Vec2(viewSize.width - _marginFromBoundary, along));
    else
        setPosition(Vec2(along, _marginFromBoundary));

    // Must follow setPosition, because the parts are placed relative to the node's new position.
    updateLength(viewLength);

    const bool overflows = innerLength > viewLength;
    if (_showAsNecessary)
        setVisible(overflows);
    if (_knob)
        _knob->setVisible(overflows);
}

void ScrollViewBar::updateLength(float length)
{
    // With length 200, margin 20 and the node at 65, the track starts at -45 and the upper arrow
    // sits at 115, which are 20 and 180 in the view.
    const float own = _direction == ScrollView::Direction::VERTICAL ? getPositionY() : getPositionX();
    if (_track) {
        _track->setPreferredSize(Size(_track->getContentSize().width, std::fabs(length - 2.0f * _marginForLength)));
        _track->setPositionY(_marginForLength - own);
    }
    if (_upperArrow)
        _upperArrow->setPositionY(length - own - _marginForLength);
    if (_lowerArrow)
        _lowerArrow->setPositionY(_marginForLength - own);
}

// Only stores the margins; the knob moves at the next updateForScroll. The offset's axes swap
// roles with the direction, so a vertical bar takes x as its distance from the right edge and y as
// the gap at both ends.
void ScrollViewBar::setCornerOffset(const Vec2& offset)
{
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginForLength = offset.y;
        _marginFromBoundary = offset.x;
    } else {
        _marginForLength = offset.x;
        _marginFromBoundary = offset.y;
    }
}

Vec2 ScrollViewBar::getCornerOffset() const
{
    if (_direction == ScrollView::Direction::VERTICAL)
        return Vec2(_marginFromBoundary, _marginForLength);
    return Vec2(_marginForLength, _marginFromBoundary);
}

float ScrollViewBar::getBarWidth() const
{
    return _knob ? _knob->getBoundingBox().size.width : 0.0f;
}

void ScrollViewBar::setAutoHide(bool autoHide)
{
    _autoHideEnabled = autoHide;
    // A bar that no longer hides shows at once, even in the middle of a
    // fade or while a finger is down.
    if (!_autoHideEnabled) {
        _touching = false;
        _autoHideRemainingTime = 0.0f;
    }
    ProtectedNode::setOpacity(_autoHideEnabled ? 0 : _opacity);
}

void ScrollViewBar::notifyTouchBegan()
{
    if (_autoHideEnabled)
        _touching = true;
}

void ScrollViewBar::notifyTouchEnded()
{
    if (!_autoHideEnabled)
        return;
    _touching = false;
    // Restarts the countdown only if the bar is still lit, so a touch that scrolled nothing does
    // not bring back a hidden bar.
    if (_autoHideRemainingTime > 0.0f)
        _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::update(float dt)
{
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching)
        return;
    _autoHideRemainingTime -= dt;
    // False only when the hide time was shortened during a countdown; the bar then holds its
    // opacity until the remainder fits. The fade is linear: 0.25 s left of 1 s at _opacity 100
    // gives 25.
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(_autoHideRemainingTime, 0.0f);
        const float share = _autoHideTime > 0.0f ? _autoHideRemainingTime / _autoHideTime : 0.0f;
        ProtectedNode::setOpacity(static_cast<std::uint8_t>(share * _opacity));
    }
}

} // namespace ui
} // namespace e2d

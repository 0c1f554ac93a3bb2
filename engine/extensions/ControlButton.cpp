/*
 * Keeps a button's parts in four tables keyed by state and shows the pair that fits the current
 * one. The node setters retain each entry and add it as a child; needsLayout then looks up the
 * state, points _titleLabel and _backgroundSprite at the nodes found, measures them and resizes
 * the button. The touch handlers go through setHighlighted, which switches the state, lays out
 * again and starts the zoom, and then they send the control event. Colour and opacity reach the
 * nodes of both tables through tintParts, hidden ones included.
 */
#include "extensions/ControlButton.h"

#include "2d/motion/ScaleTo.h"
#include "2d/text/Label.h"
#include "2d/text/LabelProtocol.h"
#include "base/FlagScope.h"
#include "base/RefMaking.h"
#include "base/events/Touch.h"
#include "extensions/ControlSupport.h"
#include "ui/core/Scale9Sprite.h"

#include <iterator>
#include <new>

namespace e2d {
namespace extension {

namespace {

// The font getters return a reference, so their fallback has to outlive the call and cannot be a
// local string.
const std::string kEmpty;

int key(Control::State state)
{
    return static_cast<int>(state);
}

// Whether another state still shows the node (it then stays a child).
template <typename Table> bool holdsNode(const Table& table, const Node* node)
{
    // The setters erase their own entry before asking, so a hit means that a different state still
    // uses the node.
    for (const auto& entry : table)
        if (entry.second == node)
            return true;
    return false;
}

// Whether the node of entry shows again at a later entry of table.
template <typename Table> bool listedAfter(typename Table::const_iterator entry, const Table& table)
{
    // Later means later in the table's own iteration order. For a sprite stored under two states,
    // the first entry met gives true and the second false, so tintParts acts on it once.
    for (auto it = std::next(entry); it != table.end(); ++it)
        if (it->second == entry->second)
            return true;
    return false;
}

// A missing part counts as Rect::ZERO, so needsLayout can unite both boxes without testing for
// null.
Rect boxOf(const Node* node)
{
    return node ? node->getBoundingBox() : Rect::ZERO;
}

} // namespace

template <typename Init> ControlButton* ControlButton::createAndInit(Init&& init)
{
    auto* button = new (std::nothrow) ControlButton();
    if (!button)
        return nullptr;
    // A failed button has not been handed to the autorelease pool yet, so it is deleted directly;
    // doing both would free it twice.
    if (!init(button)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

ControlButton* ControlButton::create()
{
    return createAndInit([](ControlButton* b) { return b->init(); });
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite)
{
    return create(label, backgroundSprite, true);
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackGroundSize)
{
    return createAndInit([&](ControlButton* b) {
        return b->initWithLabelAndBackgroundSprite(label, backgroundSprite, adjustBackGroundSize);
    });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize)
{
    return createAndInit(
        [&](ControlButton* b) { return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite)
{
    return createAndInit([&](ControlButton* b) { return b->initWithBackgroundSprite(sprite); });
}

ControlButton::~ControlButton()
{
    // Each retain is matched by one release: a label stored for two states and currently shown was
    // retained three times, once per entry and once through _titleLabel.
    if (_titleLabel)
        _titleLabel->release();
    if (_backgroundSprite)
        _backgroundSprite->release();
    for (auto& entry : _titleLabelDispatchTable)
        entry.second->release();
    for (auto& entry : _backgroundSpriteDispatchTable)
        entry.second->release();
}

bool ControlButton::init()
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize)
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite)
{
    // Passing false makes the layout use the sprite's preferred size instead of wrapping the
    // background around the title.
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite, false);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                     bool adjustBackGroundSize)
{
    if (!Control::init())
        return false;
    // A button needs both parts; a missing one (a font or image that failed
    // to load) fails the creation instead of leaving a button that cannot
    // lay itself out.
    if (!label || !backgroundSprite || !dynamic_cast<LabelProtocol*>(label))
        return false;
    _isPushed = false;
    _parentInited = true;
    // setPreferredSize switches adjusting on for 0 x 0, so the caller's choice is stored after it;
    // in the reverse order a false would be lost.
    setPreferredSize(Size::ZERO);
    _doesAdjustBackgroundImage = adjustBackGroundSize;
    needsLayout();
    _zoomOnTouchDown = true;
    _scaleRatio = 1.1f;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTitleLabel(label);
    setBackgroundSprite(backgroundSprite);
    // Both tables are still empty, so this tints no part. The label keeps its own colour, which is
    // read below as the normal title colour.
    setColor(Color3B::WHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);
    setTitleForState(dynamic_cast<LabelProtocol*>(label)->getString(), State::NORMAL);
    setTitleColorForState(label->getColor(), State::NORMAL);
    // The label enters its table and becomes a child here. The layouts run by the two setters
    // above found no label entry and reset _titleLabel to null, so up to this point the label
    // lives on the caller's reference or the autorelease pool.
    setTitleLabelForState(label, State::NORMAL);
    setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
    // The layouts above applied the default value of _labelAnchorPoint to the label, so the middle
    // anchor is set now and the last layout measures with it.
    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    needsLayout();
    return true;
}

// --- per-state tables -------------------------------------------------------------

std::string ControlButton::getTitleForState(State state)
{
    // With only "Play" stored for NORMAL, a request for HIGHLIGHTED misses here and gets "Play"
    // from the second lookup.
    auto it = _titleDispatchTable.find(key(state));
    if (it != _titleDispatchTable.end())
        return it->second;
    it = _titleDispatchTable.find(key(State::NORMAL));
    return it != _titleDispatchTable.end() ? it->second : std::string();
}

void ControlButton::setTitleForState(const std::string& title, State state)
{
    // Erasing first turns an empty title into a removal, after which the state resolves to the
    // normal title again.
    _titleDispatchTable.erase(key(state));
    if (!title.empty())
        _titleDispatchTable[key(state)] = title;
    // A change to a state that is not current waits until that state is laid out.
    if (getState() == state)
        needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const
{
    auto it = _titleColorDispatchTable.find(key(state));
    if (it != _titleColorDispatchTable.end())
        return it->second;
    it = _titleColorDispatchTable.find(key(State::NORMAL));
    return it != _titleColorDispatchTable.end() ? it->second : Color3B::WHITE;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state)
{
    _titleColorDispatchTable[key(state)] = color;
    if (getState() == state)
        needsLayout();
}

Node* ControlButton::getTitleLabelForState(State state)
{
    auto it = _titleLabelDispatchTable.find(key(state));
    if (it != _titleLabelDispatchTable.end())
        return it->second;
    it = _titleLabelDispatchTable.find(key(State::NORMAL));
    return it != _titleLabelDispatchTable.end() ? it->second : nullptr;
}

void ControlButton::setTitleLabelForState(Node* titleLabel, State state)
{
    // Held first: the new label may be the one being replaced.
    if (titleLabel)
        titleLabel->retain();
    auto it = _titleLabelDispatchTable.find(key(state));
    if (it != _titleLabelDispatchTable.end()) {
        // The entry is erased before holdsNode is asked, otherwise it would find itself and the
        // old label would stay a child. The release drops only this entry's retain; if the label
        // is on screen, _titleLabel keeps it alive until needsLayout replaces it.
        Node* previous = it->second;
        _titleLabelDispatchTable.erase(it);
        if (!holdsNode(_titleLabelDispatchTable, previous))
            removeChild(previous, true);
        previous->release();
    }
    // A null label makes the call a plain removal, and the state falls back to the normal label.
    if (titleLabel) {
        _titleLabelDispatchTable[key(state)] = titleLabel;
        // Hidden until needsLayout picks it; otherwise the labels of several states would be drawn
        // over each other.
        titleLabel->setVisible(false);
        titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        // A label shared between states is a child already and is not added twice. Order 1 draws
        // titles above the backgrounds, which are added without an order.
        if (titleLabel->getParent() != this)
            addChild(titleLabel, 1);
        // Still true after addChild when the label keeps a parent of its own, so tinting it goes
        // outside the button's children.
        if (titleLabel->getParent() != this)
            markTintReachingOut();
    }
    if (getState() == state)
        needsLayout();
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state)
{
    // The new label starts at size 12 with the title this state resolves to. A size given earlier
    // through setTitleTTFSizeForState is lost with the old label and has to be set again
    // afterwards.
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12, Size::ZERO,
                                                      TextHAlignment::LEFT, TextVAlignment::TOP),
                          state);
}

const std::string& ControlButton::getTitleTTFForState(State state)
{
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontName() : kEmpty;
}

void ControlButton::setTitleTTFSizeForState(float size, State state)
{
    // A state without its own label resolves to the normal one, so the size then changes for the
    // other states sharing that label too. A label that is not a Label is left alone.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state)))
        label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(State state)
{
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontSize() : 0.0f;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state)
{
    setTitleLabelForState(
        Label::createWithBMFont(fntFile, getTitleForState(state), TextHAlignment::LEFT, 0, Vec2::ZERO), state);
}

const std::string& ControlButton::getTitleBMFontForState(State state)
{
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getBMFontFilePath() : kEmpty;
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state)
{
    auto it = _backgroundSpriteDispatchTable.find(key(state));
    if (it != _backgroundSpriteDispatchTable.end())
        return it->second;
    it = _backgroundSpriteDispatchTable.find(key(State::NORMAL));
    return it != _backgroundSpriteDispatchTable.end() ? it->second : nullptr;
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state)
{
    // Held first: the new sprite may be the one being replaced.
    if (sprite)
        sprite->retain();
    auto it = _backgroundSpriteDispatchTable.find(key(state));
    if (it != _backgroundSpriteDispatchTable.end()) {
        // Same order as for labels: erase, ask whether another state shows the sprite, detach,
        // then release this entry's retain.
        ui::Scale9Sprite* previous = it->second;
        _backgroundSpriteDispatchTable.erase(it);
        if (!holdsNode(_backgroundSpriteDispatchTable, previous))
            removeChild(previous, true);
        previous->release();
    }
    if (sprite) {
        _backgroundSpriteDispatchTable[key(state)] = sprite;
        sprite->setVisible(false);
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (sprite->getParent() != this)
            addChild(sprite);
        if (sprite->getParent() != this)
            markTintReachingOut();
        // With a preferred size of 100 x 40 the sprite gets 101 x 41 and then 100 x 40, so even
        // one that already had 100 x 40 sees a change. At 0 x 0 the size is left to needsLayout.
        if (_preferredSize.width != 0.0f || _preferredSize.height != 0.0f) {
            // A changed size makes the sprite lay out its slices again.
            sprite->setPreferredSize(Size(_preferredSize.width + 1, _preferredSize.height + 1));
            sprite->setPreferredSize(_preferredSize);
        }
    }
    if (getState() == state)
        needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state)
{
    setBackgroundSpriteForState(ui::Scale9Sprite::createWithSpriteFrame(spriteFrame), state);
}

// --- plain setters ------------------------------------------------------------------

void ControlButton::setTitleLabel(Node* label)
{
    assignRetained(_titleLabel, label);
}

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite)
{
    assignRetained(_backgroundSprite, sprite);
}

void ControlButton::setPreferredSize(const Size& size)
{
    // Both sides must be 0 for the background to follow the title; 100 x 0 counts as a fixed size
    // and is handed to the backgrounds.
    if (size.width == 0.0f && size.height == 0.0f) {
        _doesAdjustBackgroundImage = true;
    } else {
        _doesAdjustBackgroundImage = false;
        for (auto& entry : _backgroundSpriteDispatchTable)
            entry.second->setPreferredSize(size);
    }
    // Kept for backgrounds stored later, which setBackgroundSpriteForState gives the same size.
    _preferredSize = size;
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust)
{
    _doesAdjustBackgroundImage = adjust;
    needsLayout();
}

void ControlButton::setMargins(int marginH, int marginV)
{
    // The margins apply to each side and affect the layout only while the background adjusts to
    // the title.
    _marginV = marginV;
    _marginH = marginH;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& labelAnchorPoint)
{
    _labelAnchorPoint = labelAnchorPoint;
    if (_titleLabel)
        _titleLabel->setAnchorPoint(labelAnchorPoint);
}

// --- colour and opacity ----------------------------------------------------------------

bool ControlButton::holdsButton(const Node* part) const
{
    // A part that is the button's child is neither; only one the game keeps
    // elsewhere (given with a parent of its own, or moved away) can be.
    return part->getParent() != this && sitsUnder(part);
}

// The walk holds iterators into the tables, so tint must not add or remove entries.
template <typename Tint> void ControlButton::tintParts(Tint&& tint)
{
    // Each part once, at its last place in the walk of both tables: a node
    // shown for several states gets the same call from each place, and the
    // last call leaves what the earlier ones would have left.
    for (auto it = _backgroundSpriteDispatchTable.begin(); it != _backgroundSpriteDispatchTable.end(); ++it)
        if (!listedAfter(it, _backgroundSpriteDispatchTable) && !holdsNode(_titleLabelDispatchTable, it->second))
            tint(it->second);
    for (auto it = _titleLabelDispatchTable.begin(); it != _titleLabelDispatchTable.end(); ++it)
        if (!listedAfter(it, _titleLabelDispatchTable))
            tint(it->second);
}

// A button reached again by its own setter (buttons that are each other's
// parts) has been given the value already: the setter ends there.
void ControlButton::setOpacity(std::uint8_t opacity)
{
    if (_opacitySetUnderWay)
        return;
    const FlagScope underWay(_opacitySetUnderWay);
    Control::setOpacity(opacity);
    tintParts([this, opacity](Node* part) {
        if (!holdsButton(part))
            part->setOpacity(opacity);
    });
}

// A part that holds the button, or whose update is under way, is left out
// by cascadeOpacityTo.
void ControlButton::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    // The parts get the parent's value, not the button's displayed result, because setOpacity
    // already gave them the button's own opacity. With button and parent both at 128 a part shows
    // about 64, like the button; passing 64 on would count the button twice and give about 32.
    Control::updateDisplayedOpacity(parentOpacity);
    tintParts([this, parentOpacity](Node* part) { cascadeOpacityTo(part, parentOpacity); });
}

void ControlButton::setColor(const Color3B& color)
{
    if (_colorSetUnderWay)
        return;
    const FlagScope underWay(_colorSetUnderWay);
    Control::setColor(color);
    tintParts([this, &color](Node* part) {
        if (!holdsButton(part))
            part->setColor(color);
    });
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor)
{
    // The parts take parentColor for the same reason: they already carry the button's colour from
    // setColor.
    Control::updateDisplayedColor(parentColor);
    tintParts([this, &parentColor](Node* part) { cascadeColorTo(part, parentColor); });
}

// --- state and layout ------------------------------------------------------------------------

void ControlButton::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected)
{
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted)
{
    // Set ahead of the calls below, so that the layout looks up the parts of the new state.
    _state = highlighted ? State::HIGHLIGHTED : State::NORMAL;
    Control::setHighlighted(highlighted);
    // A zoom still running is stopped first; after a quick press and release two scale actions
    // would otherwise pull towards different sizes.
    if (getActionByTag(kZoomActionTag))
        stopActionByTag(kZoomActionTag);
    needsLayout();
    if (_zoomOnTouchDown) {
        // With a ratio of 1.1 a press heads for 1.1 and a release for 1.0. A disabled or selected
        // button heads for 1.0 even while highlighted.
        const float scale = isHighlighted() && isEnabled() && !isSelected() ? _scaleRatio : 1.0f;
        Action* zoom = ScaleTo::create(0.05f, scale);
        if (zoom) {
            zoom->setTag(kZoomActionTag);
            runAction(zoom);
        }
    }
}

void ControlButton::needsLayout()
{
    // Layout requests that arrive before the base is initialised end here.
    if (!_parentInited)
        return;
    // The old parts are hidden before the two pointers move on; afterwards nothing here would
    // reach them and they would stay on screen beside the new ones.
    if (_titleLabel)
        _titleLabel->setVisible(false);
    if (_backgroundSprite)
        _backgroundSprite->setVisible(false);
    setLabelAnchorPoint(_labelAnchorPoint);

    const State state = getState();
    _currentTitle = getTitleForState(state);
    _currentTitleColor = getTitleColorForState(state);
    setTitleLabel(getTitleLabelForState(state));

    const Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
    if (auto* label = dynamic_cast<LabelProtocol*>(_titleLabel)) {
        // When neither the state nor NORMAL has a title, the label keeps the text it came with.
        if (!_currentTitle.empty())
            label->setString(_currentTitle);
    }
    if (_titleLabel) {
        _titleLabel->setColor(_currentTitleColor);
        _titleLabel->setPosition(centre);
    }

    setBackgroundSprite(getBackgroundSpriteForState(state));
    if (_backgroundSprite)
        _backgroundSprite->setPosition(centre);

    // Measured once the new string is in place, because the background and the button take their
    // size from it. The bounding box includes the label's own scale.
    const Size titleSize = _titleLabel ? _titleLabel->getBoundingBox().size : Size::ZERO;
    if (_backgroundSprite) {
        if (_doesAdjustBackgroundImage) {
            // A 60 x 20 title with the default margins of 8 and 2 gives a background of 76 x 24.
            _backgroundSprite->setContentSize(
                Size(titleSize.width + _marginH * 2.0f, titleSize.height + _marginV * 2.0f));
        } else {
            // Only a side without a preferred value comes from the title: 100 x 0 with a 60 x 20
            // title becomes 100 x 20.
            Size preferred = _backgroundSprite->getPreferredSize();
            if (preferred.width <= 0)
                preferred.width = titleSize.width;
            if (preferred.height <= 0)
                preferred.height = titleSize.height;
            _backgroundSprite->setContentSize(preferred);
        }
    }

    // With both parts anchored at their middles, the larger one decides on each axis: a 60 x 20
    // label on a 50 x 24 background makes a 60 x 24 button.
    const Rect united = ControlSupport::unionOfRects(boxOf(_titleLabel), boxOf(_backgroundSprite));
    setContentSize(united.size);

    // The resize moved the middle, so the centre used above no longer fits: growing from 40 x 20
    // to 60 x 24 shifts it from (20, 10) to (30, 12).
    const Vec2 newCentre(_contentSize.width / 2, _contentSize.height / 2);
    if (_titleLabel) {
        _titleLabel->setPosition(newCentre);
        _titleLabel->setVisible(true);
    }
    if (_backgroundSprite) {
        _backgroundSprite->setPosition(newCentre);
        _backgroundSprite->setVisible(true);
    }
}

// --- touches ---------------------------------------------------------------------------------------

bool ControlButton::onTouchBegan(Touch* touch, Event*)
{
    // Returning false leaves the touch to other listeners; returning true brings its later moves
    // and its end to the handlers below.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents())
        return false;
    _isPushed = true;
    // Highlighting comes before the event, so actions for TOUCH_DOWN find the button already in
    // its pressed look.
    setHighlighted(true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*)
{
    // A button disabled or selected during the drag, for instance by one of its own actions, loses
    // its highlight and sends no drag events.
    if (!isEnabled() || !isPushed() || isSelected()) {
        if (isHighlighted())
            setHighlighted(false);
        return;
    }
    // The highlight remembers whether the previous position was inside. Dragging out and back in
    // sends DRAG_EXIT once, DRAG_OUTSIDE for each further move outside, DRAG_ENTER on return and
    // then DRAG_INSIDE.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    } else if (inside && isHighlighted()) {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event*)
{
    _isPushed = false;
    setHighlighted(false);
    // The position is tested after the normal state has been laid out, so it is that state's box,
    // which may differ in size from the highlighted one, that decides between the two events.
    sendActionsForControlEvents(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch*, Event*)
{
    // Push flag and highlight are cleared before the event, so its actions see a released button.
    _isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

} // namespace extension
} // namespace e2d

/*
 * Wraps a label node as a menu item and drives its zoom and its disabled colour. initWithLabel
 * sets the resting scale and the colours, and setLabel swaps the child and copies its size to the
 * item. selected() records the resting scale that unselected() and activate() later return to, and
 * a shared action tag lets the two zooms replace each other.
 */
#include "2d/menus/MenuItemLabel.h"

#include "2d/motion/ScaleTo.h"
#include "2d/text/LabelProtocol.h"

#include <new>

namespace e2d {

MenuItemLabel* MenuItemLabel::create(Node* label)
{
    return create(label, ccMenuCallback());
}

MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback)
{
    auto* item = new (std::nothrow) MenuItemLabel();
    if (!item)
        return nullptr;
    item->initWithLabel(label, callback);
    item->autorelease();
    return item;
}

MenuItemLabel::~MenuItemLabel() = default;

bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback)
{
    initItem(callback);
    _originalScale = 1.0f;
    _colorBackup = Color3B::WHITE;
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label)
{
    // Without this test the current label would be added again and then removed below. A null
    // label passes, which is how the label is cleared.
    if (label && label == _label)
        return;
    if (label) {
        label->setAnchorPoint(Vec2(0.0f, 0.0f));
        setContentSize(label->getContentSize());
        addChild(label);
    }
    if (_label)
        removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::setString(const std::string& text)
{
    if (auto* protocol = dynamic_cast<LabelProtocol*>(_label)) {
        protocol->setString(text);
        setContentSize(_label->getContentSize());
    }
}

std::string MenuItemLabel::getString() const
{
    auto* protocol = dynamic_cast<LabelProtocol*>(_label);
    return protocol ? protocol->getString() : std::string();
}

void MenuItemLabel::activate()
{
    if (!_enabled)
        return;
    // Ends every action on the item, not just the zoom.
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected()
{
    if (!_enabled)
        return;
    MenuItem::selected();
    // A second selection without an unselection keeps the resting scale of
    // the first, so the zoom never compounds.
    if (Action* zoom = getActionByTag(kZoomActionTag))
        stopAction(zoom);
    else
        _originalScale = getScale();
    // From a resting scale of 1.0 this aims at 1.2. Selected again in mid-zoom at 1.1, it still
    // aims at 1.2, not 1.32.
    Action* zoomIn = ScaleTo::create(0.1f, _originalScale * 1.2f);
    zoomIn->setTag(kZoomActionTag);
    runAction(zoomIn);
}

void MenuItemLabel::unselected()
{
    if (!_enabled)
        return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    Action* zoomOut = ScaleTo::create(0.1f, _originalScale);
    // The same tag lets a selection during the shrink find this action and keep the stored scale.
    zoomOut->setTag(kZoomActionTag);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    // Saves the colour only on a real change; disabling twice would otherwise back up the disabled
    // colour as the item's own.
    if (_enabled != enabled) {
        if (enabled) {
            setColor(_colorBackup);
        } else {
            _colorBackup = getColor();
            setColor(_disabledColor);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace e2d

/*
 * Turns a touch release on a highlighted box into a toggle. The release leads to changeSelected,
 * which stores the inverted state through setSelected and then passes it to sendSelectionEvent, so
 * listeners are called after the change has been requested. The base class handles the release
 * last.
 */
#include "ui/widgets/CheckBox.h"

#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "ui/core/ScopedRetain.h"

#include <new>

namespace e2d {
namespace ui {

namespace {
const ObjectFactory::TInfo s_checkBoxType("CheckBox", &CheckBox::createInstance);
} // namespace

CheckBox* CheckBox::create()
{
    return initAutoreleased(new (std::nothrow) CheckBox());
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureType texType)
{
    return initAutoreleased(new (std::nothrow) CheckBox(), [&](CheckBox* made) {
        return made->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    });
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& cross, TextureType texType)
{
    return create(backGround, "", cross, "", "", texType);
}

Ref* CheckBox::createInstance()
{
    return CheckBox::create();
}

void CheckBox::handleTouchEnded(Touch* touch, Event* event)
{
    // The box's own report comes before the touch and click callbacks of
    // the same release. A callback may remove the box: hold it until the
    // release is handled.
    ScopedRetain keep(this);
    // A release while the box is not highlighted toggles nothing but still goes to the base class.
    if (_highlight)
        changeSelected();
    AbstractCheckButton::handleTouchEnded(touch, event);
}

void CheckBox::changeSelected()
{
    // Worked out once, before setSelected, so the report matches the request: a box at false gets
    // setSelected(true), then SELECTED.
    const bool selected = !_isSelected;
    setSelected(selected);
    sendSelectionEvent(selected);
}

void CheckBox::sendSelectionEvent(bool selected)
{
    // changeSelected can also be called directly, without the hold in handleTouchEnded, and the
    // second callback is read from the box after the first has run.
    ScopedRetain keep(this);
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // Copies: a callback may replace itself.
    if (ccCheckBoxCallback callback = _checkBoxEventCallback)
        callback(this, type);
    if (ccWidgetEventCallback callback = _ccEventCallback)
        callback(this, static_cast<int>(type));
}

Widget* CheckBox::createCloneInstance()
{
    return CheckBox::create();
}

void CheckBox::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<CheckBox*>(source);
    if (!model)
        return;
    AbstractCheckButton::copyClassProperties(model);
    // The clone shares the model's listeners, but they receive the clone as their first argument.
    _checkBoxEventCallback = model->_checkBoxEventCallback;
    _ccEventCallback = model->_ccEventCallback;
}

} // namespace ui
} // namespace e2d

/*
 * Turns a touch into a selection and hands it to the group. fireReleaseUp sets the state and calls
 * sendSelectionEvent, which runs the button's own callbacks before onChangedRadioButtonSelect
 * unselects the previous button. The links that setGroup makes between button and group hold no
 * reference, so both destructors have to undo them.
 */
#include "ui/widgets/RadioButton.h"

#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "ui/core/ScopedRetain.h"
#include "ui/widgets/RadioButtonGroup.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace ui {

namespace {
const ObjectFactory::TInfo s_radioButtonType("RadioButton", &RadioButton::createInstance);
} // namespace

RadioButton* RadioButton::create()
{
    return initAutoreleased(new (std::nothrow) RadioButton());
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& backGroundSelected,
                                 const std::string& cross, const std::string& backGroundDisabled,
                                 const std::string& frontCrossDisabled, TextureType texType)
{
    return initAutoreleased(new (std::nothrow) RadioButton(), [&](RadioButton* made) {
        return made->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    });
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& cross, TextureType texType)
{
    return create(backGround, "", cross, "", "", texType);
}

Ref* RadioButton::createInstance()
{
    return RadioButton::create();
}

RadioButton::~RadioButton()
{
    // Takes the button off the group's _referringButtons, which would otherwise keep a pointer to
    // a destroyed object.
    setGroup(nullptr);
}

void RadioButton::setGroup(RadioButtonGroup* group)
{
    // Also keeps _referringButtons free of duplicates: a button enters it only when its group
    // really changes.
    if (group == _group)
        return;
    if (_group) {
        auto& referring = _group->_referringButtons;
        referring.erase(std::remove(referring.begin(), referring.end(), this), referring.end());
    }
    _group = group;
    if (_group)
        _group->_referringButtons.push_back(this);
}

void RadioButton::fireReleaseUp()
{
    // Holds the button to the end of the method, since a callback may drop the last other
    // reference.
    ScopedRetain keep(this);
    AbstractCheckButton::fireReleaseUp();
    if (_isSelected)
        return;
    // The state is set before the report, so callbacks already see the button selected.
    setSelected(true);
    sendSelectionEvent(true);
}

void RadioButton::sendSelectionEvent(bool selected)
{
    // Needed here as well, because the group calls this directly for a button it unselects.
    ScopedRetain keep(this);
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // Copies: a callback may replace itself.
    if (ccRadioButtonCallback callback = _radioButtonEventCallback)
        callback(this, type);
    if (ccWidgetEventCallback callback = _ccEventCallback)
        callback(this, static_cast<int>(type));
    // Read after the callbacks: one of them may have dropped the group.
    if (selected && _group)
        _group->onChangedRadioButtonSelect(this);
}

Widget* RadioButton::createCloneInstance()
{
    return RadioButton::create();
}

void RadioButton::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<RadioButton*>(source);
    if (!model)
        return;
    AbstractCheckButton::copyClassProperties(model);
    _radioButtonEventCallback = model->_radioButtonEventCallback;
    _ccEventCallback = model->_ccEventCallback;
    // The clone reports to the model's group without being listed there.
    setGroup(model->_group);
}

} // namespace ui
} // namespace e2d

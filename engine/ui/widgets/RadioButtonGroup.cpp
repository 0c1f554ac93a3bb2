/*
 * Keeps track of one selected button and reports changes of it. A touch comes in through
 * onChangedRadioButtonSelect, a call through setSelectedButton; both unselect the previous button
 * with deselect, then run the group's callbacks in reportSelection. _radioButtons holds the
 * members and one reference for each entry, while _referringButtons holds, without a reference,
 * the buttons whose _group points here. Callbacks may change the group or drop it, hence the
 * ScopedRetain guards and repeated lookups.
 */
#include "ui/widgets/RadioButtonGroup.h"

#include "base/Log.h"
#include "base/RefMaking.h"
#include "ui/core/ScopedRetain.h"
#include "ui/widgets/RadioButton.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace ui {

RadioButtonGroup* RadioButtonGroup::create()
{
    return initAutoreleased(new (std::nothrow) RadioButtonGroup());
}

RadioButtonGroup::~RadioButtonGroup()
{
    _radioButtonGroupEventCallback = nullptr;
    _selectedRadioButton = nullptr;
    // Buttons that outlive the group must not report to it.
    const std::vector<RadioButton*> referring(_referringButtons);
    // setGroup takes the button off _referringButtons, so the loop has to walk a copy.
    for (RadioButton* button : referring)
        button->setGroup(nullptr);
    releaseListedButtons();
}

void RadioButtonGroup::releaseListedButtons()
{
    std::vector<RadioButton*> listed;
    // The member list is emptied before the first release, so code run by a button's destruction
    // does not meet released entries.
    listed.swap(_radioButtons);
    for (RadioButton* button : listed)
        button->release();
}

int RadioButtonGroup::indexOf(const RadioButton* radioButton) const
{
    const auto it = std::find(_radioButtons.begin(), _radioButtons.end(), radioButton);
    // Null gives -1 too, as addRadioButton lets no null in; getSelectedButtonIndex relies on this
    // when nothing is selected.
    return it == _radioButtons.end() ? -1 : static_cast<int>(it - _radioButtons.begin());
}

RadioButton* RadioButtonGroup::getRadioButtonByIndex(int index) const
{
    if (index < 0 || index >= getNumberOfRadioButtons())
        return nullptr;
    return _radioButtons[static_cast<size_t>(index)];
}

int RadioButtonGroup::getSelectedButtonIndex() const
{
    return indexOf(_selectedRadioButton);
}

// ---- membership ---------------------------------------------------------------------

void RadioButtonGroup::addRadioButton(RadioButton* radioButton)
{
    if (!radioButton)
        return;
    radioButton->setGroup(this);
    radioButton->retain();
    _radioButtons.push_back(radioButton);
    // Where a selection is required, the first button added becomes it, without running the
    // group's callbacks.
    if (!_allowedNoSelection && !_selectedRadioButton)
        setSelectedButtonWithoutEvent(radioButton);
}

void RadioButtonGroup::removeRadioButton(RadioButton* radioButton)
{
    const int index = indexOf(radioButton);
    if (index < 0)
        return;
    ScopedRetain keep(this);
    radioButton->setGroup(nullptr);
    if (radioButton == _selectedRadioButton)
        deselect();
    // The UNSELECTED callbacks may have changed the list.
    const int stillAt = indexOf(radioButton);
    if (stillAt >= 0) {
        _radioButtons.erase(_radioButtons.begin() + stillAt);
        radioButton->release();
    }
    // Unless a callback chose another button, the first one left takes over: of A, B and C with B
    // selected, removing B selects A.
    if (!_allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty())
        setSelectedButtonWithoutEvent(0);
}

void RadioButtonGroup::removeAllRadioButtons()
{
    // The front is read anew each time because callbacks may change the list. Where a selection is
    // required, removing the selected A selects B, so B reports UNSELECTED in its turn.
    while (!_radioButtons.empty())
        removeRadioButton(_radioButtons.front());
}

// ---- selection ----------------------------------------------------------------------------

void RadioButtonGroup::deselect()
{
    RadioButton* previous = _selectedRadioButton;
    if (!previous)
        return;
    // Dropped before the report, so that a callback that changes the group
    // does not unselect the same button again.
    _selectedRadioButton = nullptr;
    previous->setSelected(false);
    // Reaches the button's own callbacks only; the group's are left to reportSelection.
    previous->sendSelectionEvent(false);
}

void RadioButtonGroup::setSelectedButton(int index)
{
    RadioButton* button = getRadioButtonByIndex(index);
    if (!button) {
        log("RadioButtonGroup::setSelectedButton refused: index %d outside 0..%d", index,
            getNumberOfRadioButtons() - 1);
        return;
    }
    setSelectedButton(button);
}

void RadioButtonGroup::setSelectedButton(RadioButton* radioButton)
{
    ScopedRetain keep(this);
    setSelectedButtonWithoutEvent(radioButton);
    // Reports what is selected now, even if nothing changed: with B selected and a selection
    // required, passing null reports B again.
    reportSelection(_selectedRadioButton);
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(int index)
{
    RadioButton* button = getRadioButtonByIndex(index);
    if (!button) {
        log("RadioButtonGroup::setSelectedButtonWithoutEvent refused: index %d outside 0..%d", index,
            getNumberOfRadioButtons() - 1);
        return;
    }
    setSelectedButtonWithoutEvent(button);
}

// Only the group's callbacks stay silent; a button that loses the selection still reports
// UNSELECTED through deselect.
void RadioButtonGroup::setSelectedButtonWithoutEvent(RadioButton* radioButton)
{
    if (!radioButton && !_allowedNoSelection)
        return;
    if (radioButton == _selectedRadioButton)
        return;
    if (!radioButton) {
        deselect();
        return;
    }
    // Checked before deselect, so that refusing a button outside the group leaves the selection as
    // it was.
    if (indexOf(radioButton) < 0)
        return;
    deselect();
    _selectedRadioButton = radioButton;
    radioButton->setSelected(true);
}

void RadioButtonGroup::onChangedRadioButtonSelect(RadioButton* radioButton)
{
    ScopedRetain keep(this);
    // The touched button has already selected itself, so only the previous one needs its state
    // changed.
    if (radioButton != _selectedRadioButton) {
        deselect();
        _selectedRadioButton = radioButton;
    }
    reportSelection(radioButton);
}

void RadioButtonGroup::reportSelection(RadioButton* radioButton)
{
    ScopedRetain keep(this);
    // The index is -1 for a button that reports here without being listed, such as a clone.
    if (ccRadioButtonGroupCallback callback = _radioButtonGroupEventCallback)
        callback(_selectedRadioButton, indexOf(radioButton), EventType::SELECT_CHANGED);
    if (ccWidgetEventCallback callback = _ccEventCallback)
        callback(this, 0);
}

void RadioButtonGroup::setAllowedNoSelection(bool allowedNoSelection)
{
    _allowedNoSelection = allowedNoSelection;
    // Unlike the choice made in addRadioButton, this one runs the group's callbacks.
    if (!_allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty())
        setSelectedButton(_radioButtons.front());
}

// ---- cloning ---------------------------------------------------------------------------------

Widget* RadioButtonGroup::createCloneInstance()
{
    return RadioButtonGroup::create();
}

void RadioButtonGroup::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<RadioButtonGroup*>(source);
    if (!model)
        return;
    _radioButtonGroupEventCallback = model->_radioButtonGroupEventCallback;
    _ccEventCallback = model->_ccEventCallback;
    _selectedRadioButton = model->_selectedRadioButton;
    _allowedNoSelection = model->_allowedNoSelection;
    // The same buttons, which keep reporting to the model.
    releaseListedButtons();
    for (RadioButton* button : model->_radioButtons) {
        // Each group's list owns its own references, so the buttons stay alive for the clone when
        // the model goes away.
        button->retain();
        _radioButtons.push_back(button);
    }
}

} // namespace ui
} // namespace e2d

#pragma once
// An invisible widget that keeps at most one of its radio buttons selected
// and, unless empty selection is allowed, exactly one while it has any.
// Listed buttons are retained. Replacing or dropping the selection always
// unselects the previous button with its UNSELECTED report; the forms
// "WithoutEvent" skip only the new button's and the group's reports.
// A touch that selects a new button reports, in this order: the new
// button's SELECTED, the previous button's UNSELECTED, then the group's
// SELECT_CHANGED with the new button and its index. Main thread only.

#include "ui/core/Widget.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace ui {

class RadioButton;

class RadioButtonGroup : public Widget {
public:
    enum class EventType : std::int32_t {
        SELECT_CHANGED = 0,
    };
    using ccRadioButtonGroupCallback = std::function<void(RadioButton*, int, EventType)>;

    // Autoreleased; null when init fails.
    static RadioButtonGroup* create();

    ~RadioButtonGroup() override;

    std::string getDescription() const override { return "RadioButtonGroup"; }

    // The position of the selected button; -1 when none is.
    virtual int getSelectedButtonIndex() const;
    // An index outside the list is refused with a log line.
    virtual void setSelectedButton(int index);
    // Selects a listed button (null drops the selection when that is
    // allowed) and then reports SELECT_CHANGED for the current selection.
    virtual void setSelectedButton(RadioButton* radioButton);
    virtual void setSelectedButtonWithoutEvent(int index);
    virtual void setSelectedButtonWithoutEvent(RadioButton* radioButton);
    // Null is ignored; a listed button is listed once more.
    virtual void addRadioButton(RadioButton* radioButton);
    // A button that is not listed is ignored.
    virtual void removeRadioButton(RadioButton* radioButton);
    virtual void removeAllRadioButtons();

    // Replaces the callback; an empty one clears it.
    void addEventListener(const ccRadioButtonGroupCallback& callback) { _radioButtonGroupEventCallback = callback; }
    int getNumberOfRadioButtons() const { return static_cast<int>(_radioButtons.size()); }
    // Null for an index outside the list.
    RadioButton* getRadioButtonByIndex(int index) const;
    void setAllowedNoSelection(bool allowedNoSelection);
    bool isAllowedNoSelection() const { return _allowedNoSelection; }

protected:
    RadioButtonGroup() = default;

    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;

    // A listed button was selected by touch: it becomes the selection and
    // the group reports.
    void onChangedRadioButtonSelect(RadioButton* radioButton);
    void reportSelection(RadioButton* radioButton);
    void deselect();
    int indexOf(const RadioButton* radioButton) const;
    void releaseListedButtons();

    std::vector<RadioButton*> _radioButtons;
    ccRadioButtonGroupCallback _radioButtonGroupEventCallback;
    RadioButton* _selectedRadioButton = nullptr;
    bool _allowedNoSelection = false;
    // Every button whose group reference names this group, listed or not
    // (a cloned button names its model's group); cleared on destruction.
    std::vector<RadioButton*> _referringButtons;

    friend class RadioButton;
};

} // namespace ui
} // namespace e2d

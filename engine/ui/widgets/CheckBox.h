#pragma once
// The check box: a touch released on it toggles its selection and reports
// the new state (SELECTED or UNSELECTED) before the touch ENDED and click
// callbacks of the same release run. changeSelected toggles and reports the
// same way; setSelected changes the state silently. Main thread only.

#include "ui/widgets/AbstractCheckButton.h"

#include <cstdint>
#include <functional>
#include <string>

namespace e2d {
namespace ui {

class CheckBox : public AbstractCheckButton {
public:
    enum class EventType : std::int32_t {
        SELECTED = 0,
        UNSELECTED = 1,
    };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    // Autoreleased; null when init fails.
    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureType texType = TextureType::LOCAL);
    static CheckBox* create(const std::string& backGround, const std::string& cross,
                            TextureType texType = TextureType::LOCAL);
    static Ref* createInstance();

    ~CheckBox() override = default;

    std::string getDescription() const override { return "CheckBox"; }
    void handleTouchEnded(Touch* touch, Event* event) override;

    // Replaces the callback; an empty one clears it.
    void addEventListener(const ccCheckBoxCallback& callback) { _checkBoxEventCallback = callback; }
    // Toggles the selection and reports the new state.
    void changeSelected();

protected:
    CheckBox() = default;

    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;
    void sendSelectionEvent(bool selected) override;

    ccCheckBoxCallback _checkBoxEventCallback;
};

} // namespace ui
} // namespace e2d

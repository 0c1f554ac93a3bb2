#pragma once
// A check button that a touch can select but never unselect. A button
// selected by touch reports SELECTED and then tells its group, which
// unselects the previous button and reports the change. setSelected changes
// the state silently. Main thread only.

#include "ui/widgets/AbstractCheckButton.h"

#include <cstdint>
#include <functional>
#include <string>

namespace e2d {
namespace ui {

class RadioButtonGroup;

class RadioButton : public AbstractCheckButton {
public:
    enum class EventType : std::int32_t {
        SELECTED = 0,
        UNSELECTED = 1,
    };
    using ccRadioButtonCallback = std::function<void(RadioButton*, EventType)>;

    // Autoreleased; null when init fails.
    static RadioButton* create();
    static RadioButton* create(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureType texType = TextureType::LOCAL);
    static RadioButton* create(const std::string& backGround, const std::string& cross,
                               TextureType texType = TextureType::LOCAL);
    static Ref* createInstance();

    ~RadioButton() override;

    std::string getDescription() const override { return "RadioButton"; }

    // Replaces the callback; an empty one clears it.
    void addEventListener(const ccRadioButtonCallback& callback) { _radioButtonEventCallback = callback; }

protected:
    RadioButton() = default;

    void fireReleaseUp() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;
    void sendSelectionEvent(bool selected) override;

    // The group this button reports to; not retained. The group clears it
    // when it goes away.
    void setGroup(RadioButtonGroup* group);

    ccRadioButtonCallback _radioButtonEventCallback;
    RadioButtonGroup* _group = nullptr;

    friend class RadioButtonGroup;
};

} // namespace ui
} // namespace e2d

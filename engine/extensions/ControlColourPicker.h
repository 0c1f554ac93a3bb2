#pragma once
// A colour chooser by hue, saturation and brightness: a panel, a hue ring
// and a saturation-brightness square, all from the sprite sheet
// "extensions/CCControlColourPickerSpriteSheet.plist" (with its ".png"). The
// colour is kept as HSV and shown as the node colour; every change made by a
// touch on a part is reported with VALUE_CHANGED. The picker itself takes no
// touches; its parts do. Main thread only.

#include "extensions/Control.h"
#include "extensions/ControlSupport.h"

namespace e2d {

class Sprite;

namespace extension {

class ControlHuePicker;
class ControlSaturationBrightnessPicker;

class ControlColourPicker : public Control {
public:
    // Null when the sprite sheet or one of its frames is missing.
    static ControlColourPicker* create();

    ~ControlColourPicker() override;

    // Sets the node colour and moves both parts to it; sends no event.
    void setColor(const Color3B& colour) override;
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;

    virtual ControlSaturationBrightnessPicker* getcolourPicker() const { return _colourPicker; }
    virtual void setcolourPicker(ControlSaturationBrightnessPicker* picker);
    virtual ControlHuePicker* getHuePicker() const { return _huePicker; }
    virtual void setHuePicker(ControlHuePicker* picker);
    virtual Sprite* getBackground() const { return _background; }
    virtual void setBackground(Sprite* sprite);

    // The actions registered on the parts.
    void hueSliderValueChanged(Ref* sender, EventType controlEvent);
    void colourSliderValueChanged(Ref* sender, EventType controlEvent);

    const HsvColour& getHsv() const { return _hsv; }

protected:
    ControlColourPicker() = default;

    void updateControlPicker();
    void updateHueAndControlPicker();
    // The node colour from the HSV value, without converting back.
    void showHsvAsColour();

    HsvColour _hsv;
    ControlSaturationBrightnessPicker* _colourPicker = nullptr;
    ControlHuePicker* _huePicker = nullptr;
    Sprite* _background = nullptr;
};

} // namespace extension
} // namespace e2d

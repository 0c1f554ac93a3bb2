#pragma once
// The drawing of a switch: the on and off images side by side with the thumb
// between them and optional labels, inside a clipping node shaped by the
// mask image, all shifted horizontally by one value, the slider x position
// (on position 0, off position thumb width / 2 - on width). "sliderXPosition"
// tweens move it. Main thread only.

#include "2d/actions/ActionTweenDelegate.h"
#include "2d/sprites/Sprite.h"

namespace e2d {

class ClippingNode;
class Label;

namespace extension {

class ControlSwitchSprite : public Sprite, public ActionTweenDelegate {
public:
    // Null when a sprite is missing or initialisation fails.
    static ControlSwitchSprite* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel);

    ~ControlSwitchSprite() override;

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);
    // Places the parts for the slider x position.
    void needsLayout();

    // Clamped to [off position, on position]; then laid out.
    virtual void setSliderXPosition(float sliderXPosition);
    virtual float getOnPosition() const { return _onPosition; }
    virtual void setOnPosition(float position) { _onPosition = position; }
    virtual float getOffPosition() const { return _offPosition; }
    virtual void setOffPosition(float position) { _offPosition = position; }
    virtual Texture2D* getMaskTexture() const { return _maskTexture; }
    virtual void setMaskTexture(Texture2D* texture);
    virtual std::uint32_t getTextureLocation() const { return _textureLocation; }
    virtual void setTextureLocation(std::uint32_t location) { _textureLocation = location; }
    virtual std::uint32_t getMaskLocation() const { return _maskLocation; }
    virtual void setMaskLocation(std::uint32_t location) { _maskLocation = location; }
    virtual Sprite* getOnSprite() const { return _onSprite; }
    virtual void setOnSprite(Sprite* sprite);
    virtual Sprite* getOffSprite() const { return _offSprite; }
    virtual void setOffSprite(Sprite* sprite);
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Label* getOnLabel() const { return _onLabel; }
    virtual void setOnLabel(Label* label);
    virtual Label* getOffLabel() const { return _offLabel; }
    virtual void setOffLabel(Label* label);

    float getSliderXPosition() const { return _sliderXPosition; }
    ClippingNode* getClipper() const { return _clipper; }

    // Any key sets the slider x position.
    void updateTweenAction(float value, const std::string& key) override;

protected:
    ControlSwitchSprite() = default;

    float _sliderXPosition = 0.0f;
    float _onPosition = 0.0f;
    float _offPosition = 0.0f;
    Texture2D* _maskTexture = nullptr;
    std::uint32_t _textureLocation = 0;
    std::uint32_t _maskLocation = 0;
    Sprite* _onSprite = nullptr;
    Sprite* _offSprite = nullptr;
    Sprite* _thumbSprite = nullptr;
    Label* _onLabel = nullptr;
    Label* _offLabel = nullptr;
    Sprite* _clipperStencil = nullptr;
    ClippingNode* _clipper = nullptr;
};

} // namespace extension
} // namespace e2d

#pragma once
// A push button of the extension controls. Per state it keeps a title, a
// title colour, a title label and a nine-slice background; on every change
// it shows the label and background of the current state (falling back to
// the normal state's) and sizes itself around them. While a touch holds it
// down it zooms in by a scale action.
//
// Touch events sent: TOUCH_DOWN, DRAG_ENTER / DRAG_INSIDE / DRAG_EXIT /
// DRAG_OUTSIDE while moving, TOUCH_UP_INSIDE / TOUCH_UP_OUTSIDE, TOUCH_CANCEL.
// Title labels must implement LabelProtocol. Main thread only.

#include "extensions/Control.h"
#include "math/Color3B.h"

#include <string>
#include <unordered_map>

namespace e2d {

class SpriteFrame;

namespace ui {
class Scale9Sprite;
}

namespace extension {

class ControlButton : public Control {
public:
    // Tag of the zoom action the button runs on itself.
    static constexpr int kZoomActionTag = static_cast<int>(0xCCCB0001u);

    // Each is null when initialisation fails.
    static ControlButton* create();
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackGroundSize);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    static ControlButton* create(ui::Scale9Sprite* sprite);

    ~ControlButton() override;

    // Lookups fall back to the normal state, then to "", white or null.
    virtual std::string getTitleForState(State state);
    // An empty title removes the state's title.
    virtual void setTitleForState(const std::string& title, State state);
    virtual Color3B getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& color, State state);
    virtual Node* getTitleLabelForState(State state);
    virtual void setTitleLabelForState(Node* label, State state);
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    virtual const std::string& getTitleTTFForState(State state);
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state);
    virtual void setTitleBMFontForState(const std::string& fntFile, State state);
    virtual const std::string& getTitleBMFontForState(State state);
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state);
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state);
    virtual void setMargins(int marginH, int marginV);
    virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                  bool adjustBackGroundSize);
    virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);
    virtual const Color3B& getCurrentTitleColor() const { return _currentTitleColor; }
    virtual Node* getTitleLabel() const { return _titleLabel; }
    // Retains the new label and releases the old; adds or removes no child.
    virtual void setTitleLabel(Node* label);
    virtual ui::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual void setBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return _preferredSize; }
    // 0 x 0 sizes the background to the title; any other size is given to
    // every background.
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
    virtual float getScaleRatio() const { return _scaleRatio; }
    virtual void setScaleRatio(float ratio) { _scaleRatio = ratio; }
    virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const Vec2& labelAnchorPoint);
    virtual int getVerticalMargin() const { return _marginV; }
    // The horizontal margin.
    virtual int getHorizontalOrigin() const { return _marginH; }

    const std::string& getCurrentTitle() const { return _currentTitle; }
    bool isPushed() const { return _isPushed; }
    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return _doesAdjustBackgroundImage; }

    bool init() override;
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

protected:
    // The state backgrounds and titles take the parent's value.
    bool cascadesPlainly() const override { return false; }
    ControlButton() = default;

    bool _isPushed = false;
    bool _parentInited = false;
    bool _doesAdjustBackgroundImage = false;
    std::string _currentTitle;
    Color3B _currentTitleColor = Color3B::WHITE;
    Node* _titleLabel = nullptr;
    ui::Scale9Sprite* _backgroundSprite = nullptr;
    Size _preferredSize;
    bool _zoomOnTouchDown = false;
    float _scaleRatio = 1.0f;
    Vec2 _labelAnchorPoint;
    std::unordered_map<int, std::string> _titleDispatchTable;
    std::unordered_map<int, Color3B> _titleColorDispatchTable;
    std::unordered_map<int, Node*> _titleLabelDispatchTable;
    std::unordered_map<int, ui::Scale9Sprite*> _backgroundSpriteDispatchTable;
    int _marginV = 2;
    int _marginH = 8;

private:
    template <typename Init> static ControlButton* createAndInit(Init&& init);
    // Whether part is this button or a node it sits under: a part the button
    // cannot tint, since tinting it reaches the button again. The setters
    // leave it out here, the updates through cascadeColorTo.
    bool holdsButton(const Node* part) const;
    // Calls tint once with each node of both tables.
    template <typename Tint> void tintParts(Tint&& tint);
    // Set while setColor or setOpacity gives the parts their value.
    bool _colorSetUnderWay = false;
    bool _opacitySetUnderWay = false;
};

} // namespace extension
} // namespace e2d

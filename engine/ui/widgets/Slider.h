#pragma once
// A horizontal slider: a bar image, a progress image that covers the bar up
// to the value, and a ball with normal, pressed and disabled images. The
// value is a whole percent from 0 to the maximum (100 by default). A touch
// begins only on the ball or the bar; it jumps the value to the finger,
// dragging follows it, and each step reaches the event callback:
// BALL_DOWN, any number of PERCENT_CHANGED, then PERCENT_CHANGED and
// BALL_UP on release or BALL_CANCEL on cancellation. A value from a touch is
// (x along the bar / bar length) x maximum, truncated toward zero. Dragging
// sends no touch MOVED to the touch callback or the parent. Main thread only.

#include "math/Rect.h"
#include "ui/core/ResourceData.h"
#include "ui/core/Widget.h"

#include <cstdint>
#include <functional>
#include <string>

namespace e2d {

class Sprite;

namespace ui {

class Scale9Sprite;

class Slider : public Widget {
public:
    enum class EventType : std::int32_t {
        PERCENT_CHANGED = 0,
        BALL_DOWN = 1,
        BALL_UP = 2,
        BALL_CANCEL = 3,
    };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    // Autoreleased; null when init fails.
    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureType resType = TextureType::LOCAL);
    static Ref* createInstance();

    ~Slider() override;

    std::string getDescription() const override { return "Slider"; }
    // True on the ball normal image or on the bar, not on the progress image
    // or the rest of the widget.
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    // Ignoring the size is refused while scale-9 is on.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void onContentSizeChanged() override;

    // --- images ----------------------------------------------------------------------
    // An empty name empties that image. A name that is neither a file nor a
    // sprite frame is refused with a log line and the image is kept.
    void loadBarTexture(const std::string& fileName, TextureType resType = TextureType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureType resType = TextureType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureType texType = TextureType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureType resType = TextureType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureType resType = TextureType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureType resType = TextureType::LOCAL);
    ResourceData getBackFile() const;
    ResourceData getProgressBarFile() const;
    ResourceData getBallNormalFile() const;
    ResourceData getBallPressedFile() const;
    ResourceData getBallDisabledFile() const;

    // --- value -----------------------------------------------------------------------------
    // Limited to 0 .. maximum; places the ball and the progress image and
    // reports nothing.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // Stored only; a negative maximum is refused with a log line. With a
    // maximum of 0 the value stays 0.
    void setMaxPercent(int percent);
    int getMaxPercent() const { return _maxPercent; }

    // --- scale-9 and insets --------------------------------------------------------------
    void setScale9Enabled(bool able);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Insets that do not fit the image are clamped; non-finite ones are
    // refused with a log line.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    void setCapInsetProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    const Rect& getCapInsetsProgressBarRenderer() const { return _capInsetsProgressBarRenderer; }

    // Added to 1 for the ball's pressed zoom; non-finite values are refused
    // with a log line.
    void setZoomScale(float scale);
    float getZoomScale() const { return _zoomScale; }

    // Replaces the callback; an empty one clears it.
    void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }

    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
    Sprite* getSlidBallPressedRenderer() const { return _slidBallPressedRenderer; }
    Sprite* getSlidBallDisabledRenderer() const { return _slidBallDisabledRenderer; }
    // The node that holds the three ball images.
    Node* getSlidBallRenderer() const { return _slidBallRenderer; }
    Scale9Sprite* getBarRenderer() const { return _barRenderer; }
    Scale9Sprite* getProgressBarRenderer() const { return _progressBarRenderer; }

protected:
    Slider();

    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;

    // Loads name into the renderer, or empties it for an empty name; false
    // (with a log line naming what) when the image does not exist.
    bool loadInto(Sprite* renderer, const std::string& name, TextureType texType, const char* what);

    // One of the ball's three images (normal, pressed, disabled): its
    // members (textureLoaded null for the normal one, which keeps no such
    // flag) and the name of its setter for log lines.
    struct BallLook {
        Sprite* Slider::*renderer;
        std::string Slider::*fileName;
        TextureType Slider::*texType;
        bool Slider::*textureLoaded;
        const char* loadSetter;
    };
    static const BallLook kBallNormal;
    static const BallLook kBallPressed;
    static const BallLook kBallDisabled;
    // Loads the named image into the ball's look and records it; an empty
    // name leaves the look with no image. A refused image changes nothing.
    void loadBallImage(const BallLook& look, const std::string& name, TextureType texType);
    void setupBarTexture();
    void setupProgressBarTexture();
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();
    int percentFromPoint(const Vec2& point) const;
    void sendEvent(EventType type);

    Scale9Sprite* _barRenderer = nullptr;
    Scale9Sprite* _progressBarRenderer = nullptr;
    Size _barTextureSize;
    Rect _barTextureRect;
    Size _progressBarTextureSize;
    Rect _progressBarTextureRect;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Node* _slidBallRenderer = nullptr;
    float _barLength = 0.0f;
    std::int32_t _percent = 0;
    std::int32_t _maxPercent = 100;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    float _zoomScale = 0.1f;
    bool _isSliderBallPressedTextureLoaded = false;
    bool _isSliderBallDisabledTextureLoaded = false;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    ccSliderCallback _eventCallback;
    TextureType _barTexType = TextureType::LOCAL;
    TextureType _progressBarTexType = TextureType::LOCAL;
    TextureType _ballNTexType = TextureType::LOCAL;
    TextureType _ballPTexType = TextureType::LOCAL;
    TextureType _ballDTexType = TextureType::LOCAL;
    bool _barRendererAdaptDirty = true;
    bool _progressBarRendererAdaptDirty = true;
    std::string _textureFile;
    std::string _progressBarTextureFile;
    std::string _slidBallNormalTextureFile;
    std::string _slidBallPressedTextureFile;
    std::string _slidBallDisabledTextureFile;
};

} // namespace ui
} // namespace e2d

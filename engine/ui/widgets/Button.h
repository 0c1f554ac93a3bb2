#pragma once
// The push button: three nine-slice images for the normal, pressed and
// disabled looks and an optional title label above them. Pressing shows
// the pressed image or, without one, zooms the normal image; a disabled
// button without a disabled image shows its normal image grey. A button
// made without images gets its title label at once, outlined in the
// director's global configuration values "DEFAULT_OUTLINE_COLOR" and
// "DEFAULT_OUTLINE_OPACITY". Main thread only.

#include "2d/text/Label.h"
#include "math/Rect.h"
#include "ui/core/ResourceData.h"
#include "ui/core/Widget.h"

#include <cstdint>
#include <string>

namespace e2d {
namespace ui {

class Scale9Sprite;

class Button : public Widget {
public:
    enum class TitleFontKind : std::int32_t {
        SYSTEM = 0,
        TTF = 1,
        BMFONT = 2,
    };

    // Autoreleased; null when init fails.
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureType texType = TextureType::LOCAL);
    static Ref* createInstance();

    ~Button() override;

    std::string getDescription() const override { return "Button"; }
    bool init() override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void onContentSizeChanged() override;

    virtual void setScale9Enabled(bool enabled);
    virtual Color4B getOutlineColor() const;
    virtual int getOutlineSize() const;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage = "",
                      const std::string& disableImage = "", TextureType texType = TextureType::LOCAL);
    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    virtual Size getNormalAndTitleSize() const;

    // --- images ----------------------------------------------------------------------
    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureType texType = TextureType::LOCAL);
    // An empty name clears that look. A name that is neither a file nor a
    // sprite frame is refused with a log line and the look is kept.
    void loadTextureNormal(const std::string& normal, TextureType texType = TextureType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureType texType = TextureType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureType texType = TextureType::LOCAL);
    void resetNormalRender();
    void resetPressedRender();
    void resetDisabledRender();
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    // Non-finite values are refused with a log line.
    void setZoomScale(float scale);
    float getZoomScale() const { return _zoomScale; }
    ResourceData getNormalFile() const;
    ResourceData getPressedFile() const;
    ResourceData getDisabledFile() const;
    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }

    // --- title -----------------------------------------------------------------------
    // Each setter but setTitleLabel creates the title label when missing.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    // Truncated to a whole size; non-finite or negative sizes are refused
    // with a log line.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setTitleOutLine(const Color4B& color, int size);
    // Null is refused with a log line.
    void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return _titleRenderer; }
    Label* getTitleRenderer() const { return _titleRenderer; }
    TitleFontKind getTitleFontKind() const { return _type; }

protected:
    Button();

    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;

    void createTitleRendererIfNull();
    void updateContentSize();
    void centreTitle();
    bool loadLook(Scale9Sprite* renderer, const std::string& name, TextureType texType, const char* what);
    void setupNormalTexture(bool textureLoaded);
    void setupPressedTexture(bool textureLoaded);
    void setupDisabledTexture(bool textureLoaded);

    // One of the three looks (normal, pressed, disabled): its members, the
    // names of its setters for log lines, and its setup after a load.
    struct Look {
        Scale9Sprite* Button::*renderer;
        std::string Button::*fileName;
        TextureType Button::*texType;
        Size Button::*textureSize;
        bool Button::*textureLoaded;
        bool Button::*adaptDirty;
        Rect Button::*capInsets;
        const char* loadSetter;
        const char* capInsetsSetter;
        void (Button::*setup)(bool textureLoaded);
    };
    static const Look kNormalLook;
    static const Look kPressedLook;
    static const Look kDisabledLook;
    static const Look* const kLooks[3];
    // Loads the named image into the look, or empties the look for an
    // empty name (textureLoaded says which); false, with nothing changed,
    // when the image is refused.
    bool takeLookImage(const Look& look, const std::string& name, TextureType texType, bool& textureLoaded);
    // The setup that the pressed and disabled looks share; the normal look
    // adds the button's own size to it.
    void setupLook(const Look& look, bool textureLoaded);
    void resetLook(const Look& look);
    void setLookCapInsets(const Look& look, const Rect& capInsets);
    static void stopAndScale(Node* node, float scale);

    Scale9Sprite* _buttonNormalRenderer = nullptr;
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;
    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;
    TextureType _normalTexType = TextureType::LOCAL;
    TextureType _pressedTexType = TextureType::LOCAL;
    TextureType _disabledTexType = TextureType::LOCAL;
    std::int32_t _fontSize = 10;
    TitleFontKind _type = TitleFontKind::SYSTEM;
    std::string _fontName;
};

} // namespace ui
} // namespace e2d

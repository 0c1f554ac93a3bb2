#pragma once
// A widget for typed text: a nine-slice background, two labels that show
// the text or the placeholder while nobody types, and the platform's own
// text control shown over the box while the player types (a tap that ends
// on the box opens it). Every text, font, colour and keyboard setting lives
// in the platform implementation the box forwards to; the box keeps that
// control on its screen rectangle and moves the GL view up when the
// keyboard would cover it. Editing is reported to a delegate and to one
// script handler ("began", "changed", "ended", "return").
// Main thread only.

#include "2d/text/Label.h"
#include "base/events/IMEDelegate.h"
#include "math/Color3B.h"
#include "math/Color4B.h"
#include "ui/core/Widget.h"
#include "ui/textinput/EditBoxDelegate.h"

#include <cstdint>
#include <string>

namespace e2d {
namespace ui {

class EditBoxImpl;
class Scale9Sprite;

class EditBox : public Widget, public IMEDelegate {
public:
    enum class InputMode : std::int32_t {
        MULTI_LINE_TEXT = 0,
        EMAIL = 1,
        NUMBER = 2,
        PHONE = 3,
        WEB_ADDRESS = 4,
        DECIMAL_NUMBER = 5,
        ONE_LINE_TEXT = 6,
    };
    enum class InputFlag : std::int32_t {
        MASKED = 0,
        NO_AUTOCORRECT = 1,
        CAPITALIZE_WORDS = 2,
        CAPITALIZE_SENTENCES = 3,
        CAPITALIZE_ALL = 4,
        NO_CAPITALIZE = 5,
    };
    enum class ReturnType : std::int32_t {
        RETURN_PLAIN = 0,
        RETURN_DONE = 1,
        RETURN_SEND = 2,
        RETURN_SEARCH = 3,
        RETURN_GO = 4,
        RETURN_NEXT = 5,
    };

    // The box's rectangle is lowered by this much before it is tested
    // against the keyboard, so the view keeps a small gap above it.
    static constexpr float kKeyboardGap = 4.0f;

    // textureType 0 (LOCAL) loads the background from a file, any other
    // value from a sprite frame. Autoreleased; null when init fails.
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureType textureType = TextureType::LOCAL);
    // The pressed and disabled sprites are accepted and not used.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite = nullptr,
                           Scale9Sprite* disabledSprite = nullptr);

    ~EditBox() override;

    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                         TextureType textureType = TextureType::LOCAL);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

    // --- node and widget overrides --------------------------------------------------
    std::string getDescription() const override { return "EditBox"; }
    void setPosition(const Vec2& position) override;
    using Widget::setPosition;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // --- keyboard notifications ---------------------------------------------------------
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

    // --- settings, held by the implementation ----------------------------------------------
    // Null texts are ignored.
    void setText(const char* text);
    const char* getText() const;
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    void setFontSize(int fontSize);
    const char* getFontName() const;
    int getFontSize() const;
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const;
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    const char* getPlaceholderFontName() const;
    int getPlaceholderFontSize() const;
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const;
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const;
    void setInputMode(InputMode inputMode);
    InputMode getInputMode() const;
    void setInputFlag(InputFlag inputFlag);
    InputFlag getInputFlag() const;
    void setReturnType(ReturnType returnType);
    ReturnType getReturnType() const;
    // Negative: no limit. Lengths count UTF-16 code units.
    void setMaxLength(int maxLength);
    int getMaxLength();
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;

    // Opens the keyboard (and the text control) for this box, as a tap does.
    void openKeyboard();
    // Whether the platform's text control is editing this box's text.
    bool isEditing() const;

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }
    // Replaces (and releases) the current handler.
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

    void touchDownAction(Ref* sender, TouchEventType type);

    EditBoxImpl* getImpl() const { return _editBoxImpl; }
    Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    // How far the view was moved for the keyboard (design units).
    float getKeyboardAdjustment() const { return _adjustHeight; }

protected:
    EditBox() = default;

    void adaptRenderers() override;

private:
    bool initBox(const Size& size, Scale9Sprite* background);

    EditBoxImpl* _editBoxImpl = nullptr;
    EditBoxDelegate* _delegate = nullptr;
    Scale9Sprite* _backgroundSprite = nullptr;
    float _adjustHeight = 0.0f;
    int _scriptEditBoxHandler = 0;
    Size _lastAdaptedSize;
};

} // namespace ui
} // namespace e2d

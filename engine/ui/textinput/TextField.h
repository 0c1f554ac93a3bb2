#pragma once
// A one-line text entry widget over a UICCTextField. Touching it attaches
// the keyboard (typed text arrives through the text-input dispatcher),
// touching elsewhere detaches it. The inner field only records what the
// keyboard did; the widget polls once per frame and reports, in this fixed
// order, DETACHED, ATTACHED, DELETED, INSERTED, each at most once a frame,
// to the legacy listener, the event callback and the studio callback.
//
// Adds a maximum length in UTF-8 characters, password masking, a
// placeholder with its colour, a font given as a font file or a system font
// name, and an optional touch area of its own size centred on the widget as
// its anchor sits on it. Main thread only.

#include "ui/core/Widget.h"

#include "2d/text/Label.h"

#include <cstdint>
#include <functional>
#include <string>

namespace e2d {

class Camera;

namespace ui {

class UICCTextField;

class TextField : public Widget {
public:
    enum class EventType : std::int32_t {
        ATTACHED = 0,
        DETACHED = 1,
        INSERTED = 2,
        DELETED = 3,
    };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;
    using SEL_TextFieldEvent = void (Ref::*)(Ref*, EventType);

    enum class FontType : std::int32_t {
        SYSTEM = 0,
        TTF = 1,
    };

    // Autoreleased; null when init fails.
    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
    static Ref* createInstance();

    ~TextField() override = default;

    // --- virtual operations added to the widget's, in this order -------------------
    // Detaches the keyboard (a touch began outside the field).
    virtual void didNotSelectSelf();
    // The size the text needs without a text area.
    virtual Size getAutoRenderSize();

    // --- widget overrides ---------------------------------------------------------
    std::string getDescription() const override { return "TextField"; }
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void onContentSizeChanged() override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // --- touch area ---------------------------------------------------------------
    void setTouchSize(const Size& size);
    Size getTouchSize() const;
    void setTouchAreaEnabled(bool enable) { _useTouchArea = enable; }
    bool isTouchAreaEnabled() const { return _useTouchArea; }

    // --- text, placeholder and colours -----------------------------------------------
    void setPlaceHolder(const std::string& value);
    const std::string& getPlaceHolder() const;
    const Color4B& getPlaceHolderColor() const;
    void setPlaceHolderColor(const Color3B& color);
    void setPlaceHolderColor(const Color4B& color);
    const Color4B& getTextColor() const;
    void setTextColor(const Color4B& textColor);
    // Cut to the maximum length when that is on; in password mode the text
    // goes in through the keyboard path (it reports INSERTED).
    void setString(const std::string& text);
    // The input text, never the mask.
    const std::string& getString() const;
    // Characters the field shows (the placeholder's while empty).
    int getStringLength() const;

    // --- font -----------------------------------------------------------------------
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    // An existing file is a TrueType font, anything else a system font name.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    FontType getFontType() const { return _fontType; }

    // --- limits and password -----------------------------------------------------------
    void setMaxLengthEnabled(bool enable);
    bool isMaxLengthEnabled() const;
    void setMaxLength(int length);
    int getMaxLength() const;
    void setPasswordEnabled(bool enable);
    bool isPasswordEnabled() const;
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const;

    // --- keyboard and its event flags ---------------------------------------------------
    void attachWithIME();
    bool getAttachWithIME() const;
    void setAttachWithIME(bool attach);
    bool getDetachWithIME() const;
    void setDetachWithIME(bool detach);
    bool getInsertText() const;
    void setInsertText(bool insertText);
    bool getDeleteBackward() const;
    void setDeleteBackward(bool deleteBackward);

    // Replaces the callback.
    void addEventListener(const ccTextFieldCallback& callback) { _eventCallback = callback; }
    // The older form: a member function of a target (not retained).
    void addEventListenerTextField(Ref* target, SEL_TextFieldEvent selector);

    // --- text area and alignment -----------------------------------------------------------
    void setTextAreaSize(const Size& size) { setContentSize(size); }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;

    // --- cursor (TrueType fonts only) ---------------------------------------------------------
    void setCursorEnabled(bool enabled);
    void setCursorChar(char cursor);
    void setCursorPosition(std::size_t position);
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

    UICCTextField* getTextFieldRenderer() const { return _textFieldRenderer; }

protected:
    TextField() = default;

    void createRenderers() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;
    // setFontName, with given false for a copy of a stand-in that no one named.
    void applyFontName(const std::string& name, bool given);

    void dispatchEvent(EventType type);
    // Marks the renderer for adaptation and takes its size.
    void rendererChanged();

    UICCTextField* _textFieldRenderer = nullptr;
    float _touchWidth = 0.0f;
    float _touchHeight = 0.0f;
    bool _useTouchArea = false;
    Ref* _textFieldEventListener = nullptr;
    SEL_TextFieldEvent _textFieldEventSelector = nullptr;
    ccTextFieldCallback _eventCallback;
    bool _textFieldRendererAdaptDirty = true;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    FontType _fontType = FontType::SYSTEM;
};

} // namespace ui
} // namespace e2d

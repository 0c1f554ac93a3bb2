#pragma once
// The part of an edit box's implementation that is the same everywhere: the
// stored settings, the two labels that show the text (bullets for a
// password) or the placeholder while nobody types, the switch between them
// and the platform's text control, and the editing reports to the box's
// delegate and script handler ("began", "changed", "ended", "return").
// The platform half fills in the native operations. Main thread only.

#include "platform/NativeTextInputView.h"
#include "ui/textinput/EditBoxImpl.h"

#include <string>

namespace e2d {

class Label;

namespace ui {

class EditBoxImplCommon : public EditBoxImpl, public NativeTextInputPartner {
public:
    // The text label shows this once per byte of a password's text.
    static constexpr const char* kPasswordBullet = "\xE2\x97\x8F"; // U+25CF
    static constexpr int kLabelZOrder = 9999;

    explicit EditBoxImplCommon(EditBox* editBox);
    ~EditBoxImplCommon() override = default;

    bool initWithSize(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(int inputMode) override;
    void setInputFlag(int inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxLength; }
    void setTextHorizontalAlignment(int alignment) override;
    void setReturnType(int returnType) override;
    void setText(const char* text) override;
    const char* getText() override { return _text.c_str(); }
    void setPlaceHolder(const char* text) override;
    const char* getPlaceHolder() const override { return _placeHolder.c_str(); }
    const char* getFontName() const override { return _fontName.c_str(); }
    int getFontSize() const override { return _fontSize; }
    const Color4B& getFontColor() const override { return _colText; }
    const char* getPlaceholderFontName() const override { return _placeholderFontName.c_str(); }
    int getPlaceholderFontSize() const override { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() const override { return _colPlaceHolder; }
    int getInputMode() const override { return _editBoxInputMode; }
    int getInputFlag() const override { return _editBoxInputFlag; }
    int getReturnType() const override { return _keyboardReturnType; }
    int getTextHorizontalAlignment() const override { return _alignment; }
    void doAnimationWhenKeyboardMove(float, float) override {}
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2&) override {}
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2&) override {}
    void updatePosition(float) override {}
    void draw(Renderer* renderer, const Mat4& transform, bool transformChanged) override;
    void onEnter() override;
    void refreshInactiveText() override;
    virtual void onEndEditing(const std::string& text);

    // --- reports of the platform's text control ---------------------------------
    void editBoxEditingDidBegin() override;
    void editBoxEditingChanged(const std::string& text) override;
    void editBoxEditingDidEnd(const std::string& text, TextInputEndAction action) override;

    EditBox* getEditBox() const { return _editBox; }
    Label* getTextLabel() const { return _label; }
    Label* getPlaceholderLabel() const { return _labelPlaceHolder; }
    bool isEditingFlag() const { return _editingMode; }

protected:
    virtual bool createNativeControl(const Rect& frame) = 0;
    virtual void setNativeFont(const char* fontName, int fontSize) = 0;
    virtual void setNativeFontColor(const Color4B& color) = 0;
    virtual void setNativePlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setNativePlaceholderFontColor(const Color4B& color) = 0;
    virtual void setNativeInputMode(int inputMode) = 0;
    virtual void setNativeInputFlag(int inputFlag) = 0;
    virtual void setNativeReturnType(int returnType) = 0;
    virtual void setNativeTextHorizontalAlignment(int alignment) = 0;
    virtual void setNativeText(const char* text) = 0;
    virtual void setNativePlaceHolder(const char* text) = 0;
    virtual void setNativeVisible(bool visible) = 0;
    virtual void updateNativeFrame(const Rect& rect) = 0;
    virtual std::string getNativeDefaultFontName() = 0;
    virtual void nativeOpenKeyboard() = 0;
    virtual void nativeCloseKeyboard() = 0;
    virtual void setNativeMaxLength(int) {}

    void initInactiveLabels(const Size& size);
    void placeInactiveLabels(const Size& size);
    void setInactiveText(const char* text);
    // A common script event for the box's handler; nothing without one.
    void sendScriptEvent(const char* name);

    EditBox* _editBox;
    Label* _label = nullptr;
    Label* _labelPlaceHolder = nullptr;
    int _editBoxInputMode = 6;
    int _editBoxInputFlag = 4;
    int _keyboardReturnType = 0;
    int _alignment = 0;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText{255, 255, 255, 255};
    Color4B _colPlaceHolder{166, 166, 166, 255};
    int _maxLength = -1;
    Size _contentSize;
    bool _editingMode = false;
};

} // namespace ui
} // namespace e2d

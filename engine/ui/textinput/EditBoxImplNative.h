#pragma once
// The platform half of an edit box's implementation: it drives the
// platform's own text control (NativeTextInputView) and converts fonts,
// colours and frames for it. Main thread only.

#include "ui/textinput/EditBoxImplCommon.h"

#include <memory>
#include <string>

namespace e2d {
namespace ui {

class EditBoxImplNative : public EditBoxImplCommon {
public:
    explicit EditBoxImplNative(EditBox* editBox);
    ~EditBoxImplNative() override;

    bool isEditing() override;
    // The control's text without object replacement characters (U+FFFC).
    const char* getText() override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;

    NativeTextInputView* getNativeControl() const { return _native.get(); }

    // The platform font size for an edit-box font size: -1 asks for two
    // thirds of the control's height; a font file name becomes its stem.
    void constructFont(const std::string& fontName, int fontSize, std::string& platformName, int& platformSize) const;

protected:
    bool createNativeControl(const Rect& frame) override;
    void setNativeFont(const char* fontName, int fontSize) override;
    void setNativeFontColor(const Color4B& color) override;
    void setNativePlaceholderFont(const char* fontName, int fontSize) override;
    void setNativePlaceholderFontColor(const Color4B& color) override;
    void setNativeInputMode(int inputMode) override;
    void setNativeInputFlag(int inputFlag) override;
    void setNativeReturnType(int returnType) override;
    void setNativeTextHorizontalAlignment(int alignment) override;
    void setNativeText(const char* text) override;
    void setNativePlaceHolder(const char* text) override;
    void setNativeVisible(bool visible) override;
    void updateNativeFrame(const Rect& rect) override;
    std::string getNativeDefaultFontName() override;
    void nativeOpenKeyboard() override;
    void nativeCloseKeyboard() override;

private:
    std::unique_ptr<NativeTextInputView> _native;
    std::string _nativeText;
};

} // namespace ui
} // namespace e2d

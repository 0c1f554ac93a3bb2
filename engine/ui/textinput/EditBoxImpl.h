#pragma once
// What an edit box asks of its implementation: every setting it forwards,
// the keyboard, and its node operations. EditBoxImplCommon does the work
// that is the same on every platform; createSystemEditBox makes the one the
// platform uses. Main thread only.

#include "math/Color4B.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <string>

namespace e2d {

class Renderer;

namespace ui {

class EditBox;

class EditBoxImpl {
public:
    virtual ~EditBoxImpl() = default;

    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(int inputMode) = 0;
    virtual void setInputFlag(int inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setTextHorizontalAlignment(int alignment) = 0;
    virtual void setReturnType(int returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual const char* getPlaceHolder() const = 0;
    virtual const char* getFontName() const = 0;
    virtual int getFontSize() const = 0;
    virtual const Color4B& getFontColor() const = 0;
    virtual const char* getPlaceholderFontName() const = 0;
    virtual int getPlaceholderFontSize() const = 0;
    virtual const Color4B& getPlaceholderFontColor() const = 0;
    virtual int getInputMode() const = 0;
    virtual int getInputFlag() const = 0;
    virtual int getReturnType() const = 0;
    virtual int getTextHorizontalAlignment() const = 0;
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    virtual void updatePosition(float dt) = 0;
    virtual void draw(Renderer* renderer, const Mat4& transform, bool transformChanged) = 0;
    virtual void onEnter() = 0;
};

// The platform's implementation for `editBox`; the caller owns it.
EditBoxImpl* createSystemEditBox(EditBox* editBox);

} // namespace ui
} // namespace e2d

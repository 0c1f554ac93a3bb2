/*
 * Carries an edit box's settings over to the platform's text control and hands the control's text
 * and state back. The base class calls createNativeControl first. The setters that follow pass
 * values on to that control and do nothing to it while it is null. Frames and font sizes are
 * converted on the way from the game's units to the platform's, using the GL view's scales. The
 * control receives this object as its partner and reports typing to it directly.
 */
#include "ui/textinput/EditBoxImplNative.h"

#include "2d/core/Director.h"
#include "platform/GLView.h"
#include "ui/textinput/EditBox.h"

namespace e2d {
namespace ui {

namespace {

GLView* editboxNativeGlView()
{
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

// A missing view or a scale that is not positive counts as 1, so callers can divide by the result
// without a check.
float editboxNativeViewContentScale()
{
    GLView* view = editboxNativeGlView();
    float scale = view ? view->getContentScaleFactor() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

} // namespace

// Returns a plain new object that the caller must take ownership of.
EditBoxImpl* createSystemEditBox(EditBox* editBox)
{
    return new EditBoxImplNative(editBox);
}

EditBoxImplNative::EditBoxImplNative(EditBox* editBox) : EditBoxImplCommon(editBox) {}

EditBoxImplNative::~EditBoxImplNative() = default;

bool EditBoxImplNative::createNativeControl(const Rect& frame)
{
    // The frame is stretched by the view's scale and then divided by the director's content scale:
    // 200 x 40 with view scales of 1.5 and a content scale of 2 gives 150 x 30. The origin stays
    // at zero, and updateNativeFrame places the control later.
    GLView* view = editboxNativeGlView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    float contentScale = Director::getInstance()->getContentScaleFactor();
    if (!(contentScale > 0.0f))
        contentScale = 1.0f;
    Rect native(0.0f, 0.0f, frame.size.width * scaleX, frame.size.height * scaleY);
    native.size.width /= contentScale;
    native.size.height /= contentScale;
    // The control gets a pointer to this object but is owned by it, so it is destroyed along with
    // its partner.
    _native = NativeTextInputView::create(native, this);
    return _native != nullptr;
}

void EditBoxImplNative::constructFont(const std::string& fontName, int fontSize, std::string& platformName,
                                      int& platformSize) const
{
    // "fonts/Title Face.ttf" names the face "Title Face".
    std::string stem = fontName;
    const std::size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos)
        stem = stem.substr(slash + 1);
    // Only the last dot is cut, so "a.b.ttf" becomes "a.b", and a leading dot is kept. A system
    // font name with a dot inside loses its tail in the same way.
    const std::size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem = stem.substr(0, dot);
    platformName = stem;
    // With -1, a control 30 high gives size 20, and no control gives 0. Otherwise size 24 at a
    // view scale of 1.5 and a content scale of 2 gives 18. Both results are truncated to whole
    // numbers.
    if (fontSize == -1) {
        const float height = _native ? _native->getFrame().size.height : 0.0f;
        platformSize = static_cast<int>(height * 2.0f / 3.0f);
    } else {
        GLView* view = editboxNativeGlView();
        const float scaleX = view ? view->getScaleX() : 1.0f;
        platformSize = static_cast<int>(scaleX * static_cast<float>(fontSize) / editboxNativeViewContentScale());
    }
}

void EditBoxImplNative::setNativeFont(const char* fontName, int fontSize)
{
    if (!_native)
        return;
    std::string name;
    int size = 0;
    // A null name is passed on as an empty one. The control must exist by now, because a size of
    // -1 is worked out from its frame.
    constructFont(fontName ? fontName : "", fontSize, name, size);
    _native->setFont(name, size);
}

void EditBoxImplNative::setNativePlaceholderFont(const char* fontName, int fontSize)
{
    if (!_native)
        return;
    std::string name;
    int size = 0;
    constructFont(fontName ? fontName : "", fontSize, name, size);
    _native->setPlaceholderFont(name, size);
}

void EditBoxImplNative::setNativeFontColor(const Color4B& color)
{
    if (_native)
        _native->setTextColor(color);
}

void EditBoxImplNative::setNativePlaceholderFontColor(const Color4B& color)
{
    if (_native)
        _native->setPlaceholderTextColor(color);
}

void EditBoxImplNative::setNativeInputMode(int inputMode)
{
    if (_native)
        _native->setInputMode(inputMode);
    // A step away and back makes the box draw with a changed transform, so
    // the new control takes the box's frame.
    const Vec2 position = _editBox->getPosition();
    // These two moves run even without a control. The saved position is a copy, so the second call
    // restores it exactly.
    _editBox->setPosition(position + Vec2(10.0f, 10.0f));
    _editBox->setPosition(position);
}

void EditBoxImplNative::setNativeInputFlag(int inputFlag)
{
    if (_native)
        _native->setInputFlag(inputFlag);
}

void EditBoxImplNative::setNativeReturnType(int returnType)
{
    if (_native)
        _native->setReturnType(returnType);
}

void EditBoxImplNative::setNativeTextHorizontalAlignment(int alignment)
{
    if (_native)
        _native->setTextHorizontalAlignment(alignment);
}

void EditBoxImplNative::setNativeText(const char* text)
{
    // Text the control already holds is not written again.
    if (_native && _native->getText() != text)
        _native->setText(text);
}

void EditBoxImplNative::setNativePlaceHolder(const char* text)
{
    if (_native)
        _native->setPlaceHolder(text);
}

void EditBoxImplNative::setNativeVisible(bool visible)
{
    if (_native)
        _native->setVisible(visible);
}

void EditBoxImplNative::updateNativeFrame(const Rect& rect)
{
    if (!_native)
        return;
    // Origin and size are both divided by the view's content scale, so a rect at x 300 and 200
    // wide lands at 150 and 100 wide when the scale is 2.
    const float scale = editboxNativeViewContentScale();
    _native->updateFrame(
        Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale));
}

std::string EditBoxImplNative::getNativeDefaultFontName()
{
    return _native ? _native->getDefaultFontName() : std::string();
}

void EditBoxImplNative::nativeOpenKeyboard()
{
    if (!_native)
        return;
    // The control may be hidden while the labels show the text, so it is made visible before the
    // keyboard is asked for.
    _native->setVisible(true);
    _native->openKeyboard();
}

void EditBoxImplNative::nativeCloseKeyboard()
{
    if (_native)
        _native->closeKeyboard();
}

bool EditBoxImplNative::isEditing()
{
    return _native && _native->isEditing();
}

const char* EditBoxImplNative::getText()
{
    // The copy is kept in a member so that the returned pointer outlives this call. It is good
    // only until the next getText or the end of this object.
    _nativeText = _native ? _native->getText() : std::string();
    static const char kObjectReplacement[] = "\xEF\xBF\xBC"; // U+FFFC
    for (std::size_t at = _nativeText.find(kObjectReplacement); at != std::string::npos;
         at = _nativeText.find(kObjectReplacement, at))
        _nativeText.erase(at, 3);
    return _nativeText.c_str();
}

void EditBoxImplNative::doAnimationWhenKeyboardMove(float duration, float distance)
{
    // A negative distance goes through even when editing is over, while other moves reach only the
    // control being edited.
    if (_native && (_native->isEditing() || distance < 0.0f))
        _native->doAnimationWhenKeyboardMove(duration, distance);
}

} // namespace ui
} // namespace e2d

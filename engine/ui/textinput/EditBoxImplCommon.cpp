/*
 * Keeps the state of an edit box and switches its display between two labels, shown at rest, and
 * the platform's text control, shown during editing. Setters store the value and hand it to a
 * native hook, and where it affects the labels they update those too. openKeyboard turns
 * _editingMode on and hides the labels; the end of editing reports to the listeners, then
 * onEndEditing hides the control and shows the label that fits the text. The editBoxEditing
 * methods take in the control's events, and _text is what carries the typed text back to the
 * label.
 */
#include "ui/textinput/EditBoxImplCommon.h"

#include "2d/text/Label.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "ui/core/Helper.h"
#include "ui/textinput/EditBox.h"
#include "ui/textinput/EditBoxDelegate.h"

namespace e2d {
namespace ui {

EditBoxImplCommon::EditBoxImplCommon(EditBox* editBox) : _editBox(editBox) {}

// Makes the native control first, so a failure returns before any label joins the box. The labels
// must exist before setContentSize, because placing them does nothing without both.
bool EditBoxImplCommon::initWithSize(const Size& size)
{
    if (!createNativeControl(Rect(0, 0, size.width, size.height)))
        return false;
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

// Adds both labels as children of the box, anchored at their top left corner. The text label
// starts hidden and the placeholder visible, which suits an empty text.
void EditBoxImplCommon::initInactiveLabels(const Size& size)
{
    const std::string fontName = getNativeDefaultFontName();

    _label = Label::create();
    _label->setAnchorPoint(Vec2(0.0f, 1.0f));
    _label->setOverflow(Label::Overflow::CLAMP);
    _label->setVisible(false);
    _editBox->addChild(_label, kLabelZOrder);

    _labelPlaceHolder = Label::create();
    _labelPlaceHolder->setAnchorPoint(Vec2(0.0f, 1.0f));
    _labelPlaceHolder->setColor(Color3B(166, 166, 166));
    _labelPlaceHolder->enableWrap(false);
    _editBox->addChild(_labelPlaceHolder, kLabelZOrder);

    // Two thirds of the box's height, cut to a whole number: a height of 40 gives 26. Both labels
    // exist by now, so the two font calls reach them as well as the native control.
    const int fontSize = static_cast<int>(size.height * 2.0f / 3.0f);
    setFont(fontName.c_str(), fontSize);
    setPlaceholderFont(fontName.c_str(), fontSize);
}

// Input mode 0 is multi-line: both labels hang from the top, 5 units in from the left and from the
// top, and the text wraps. In the other modes the text stays on one line, centred vertically.
void EditBoxImplCommon::placeInactiveLabels(const Size& size)
{
    if (!_label || !_labelPlaceHolder)
        return;
    const float height = size.height;
    _label->setDimensions(size.width, height);
    if (_editBoxInputMode == 0) {
        _label->setPosition(Vec2(5.0f, height - 5.0f));
        _label->setVerticalAlignment(TextVAlignment::TOP);
        _label->enableWrap(true);
        _labelPlaceHolder->setPosition(Vec2(5.0f, height - 5.0f));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::TOP);
    } else {
        _label->enableWrap(false);
        _label->setPosition(Vec2(5.0f, height));
        _label->setVerticalAlignment(TextVAlignment::CENTER);
        const float placeholderHeight = _labelPlaceHolder->getContentSize().height;
        // The anchor is the top edge, so centring needs half of both heights: a placeholder 20
        // high in a box 40 high is put at 30 and covers 10 to 30.
        _labelPlaceHolder->setPosition(Vec2(5.0f, (height + placeholderHeight) * 0.5f));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::CENTER);
    }
}

// Fills the text label, masked when the input flag is 0. The text must not be null, since the
// masking loop reads it directly. In UTF-8 an accented letter of two bytes gives two bullets.
void EditBoxImplCommon::setInactiveText(const char* text)
{
    if (!_label)
        return;
    if (_editBoxInputFlag == 0) {
        // One bullet per byte: a password's shape says nothing of its characters.
        std::string bullets;
        for (const char* c = text; *c; ++c)
            bullets += kPasswordBullet;
        _label->setString(bullets);
    } else {
        _label->setString(text);
    }
    const Size& labelSize = _label->getContentSize();
    const Size& boxSize = _editBox->getContentSize();
    // Text larger than the box pins the label to the box's size, where the CLAMP overflow set at
    // creation cuts off the rest.
    if (labelSize.width > boxSize.width || labelSize.height > boxSize.height)
        _label->setDimensions(boxSize.width, boxSize.height);
}

void EditBoxImplCommon::setFont(const char* fontName, int fontSize)
{
    _fontName = fontName ? fontName : "";
    _fontSize = fontSize;
    // The native control lies outside the node tree, so it needs the font scaled by the label's
    // world transform, while the label takes the plain size and is scaled when drawn. At scale 1.5
    // a size of 21 becomes 31 after truncation.
    const float scale = _label ? _label->getNodeToWorldAffineTransform().a : 1.0f;
    setNativeFont(_fontName.c_str(), static_cast<int>(scale * static_cast<float>(fontSize)));
    if (!_label)
        return;
    // An empty name or a size of zero or less is stored and sent to the control, but the label
    // keeps its previous font or size.
    if (!_fontName.empty())
        _label->setSystemFontName(_fontName);
    if (fontSize > 0)
        _label->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setPlaceholderFont(const char* fontName, int fontSize)
{
    _placeholderFontName = fontName ? fontName : "";
    _placeholderFontSize = fontSize;
    const float scale = _labelPlaceHolder ? _labelPlaceHolder->getNodeToWorldAffineTransform().a : 1.0f;
    setNativePlaceholderFont(_placeholderFontName.c_str(), static_cast<int>(scale * static_cast<float>(fontSize)));
    if (!_labelPlaceHolder)
        return;
    if (!_placeholderFontName.empty())
        _labelPlaceHolder->setSystemFontName(_placeholderFontName);
    if (fontSize > 0)
        _labelPlaceHolder->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setFontColor(const Color4B& color)
{
    _colText = color;
    setNativeFontColor(color);
    if (_label)
        _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color)
{
    _colPlaceHolder = color;
    setNativePlaceholderFontColor(color);
    if (_labelPlaceHolder)
        _labelPlaceHolder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(int inputMode)
{
    _editBoxInputMode = inputMode;
    setNativeInputMode(inputMode);
    // The layout depends on whether the mode is multi-line, so the labels are placed again at
    // once.
    placeInactiveLabels(_editBox->getContentSize());
}

void EditBoxImplCommon::setInputFlag(int inputFlag)
{
    _editBoxInputFlag = inputFlag;
    setNativeInputFlag(inputFlag);
}

void EditBoxImplCommon::setMaxLength(int maxLength)
{
    _maxLength = maxLength;
    setNativeMaxLength(maxLength);
}

void EditBoxImplCommon::setTextHorizontalAlignment(int alignment)
{
    _alignment = alignment;
    setNativeTextHorizontalAlignment(alignment);
}

void EditBoxImplCommon::setReturnType(int returnType)
{
    _keyboardReturnType = returnType;
    setNativeReturnType(returnType);
}

void EditBoxImplCommon::setText(const char* text)
{
    if (!text)
        return;
    setNativeText(text);
    _text = text;
    refreshInactiveText();
}

void EditBoxImplCommon::setPlaceHolder(const char* text)
{
    if (!text)
        return;
    _placeHolder = text;
    setNativePlaceHolder(text);
    if (_labelPlaceHolder)
        _labelPlaceHolder->setString(_placeHolder);
}

// Copies text and alignment to the labels in any state, but leaves their visibility alone during
// editing, when the native control shows the text. Otherwise exactly one label shows: the
// placeholder for an empty text, the text label for any other.
void EditBoxImplCommon::refreshInactiveText()
{
    setInactiveText(_text.c_str());
    if (!_label || !_labelPlaceHolder)
        return;
    const auto alignment = static_cast<TextHAlignment>(_alignment);
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _labelPlaceHolder->setAlignment(alignment, _labelPlaceHolder->getVerticalAlignment());
    if (_editingMode)
        return;
    _label->setVisible(!_text.empty());
    _labelPlaceHolder->setVisible(_text.empty());
}

void EditBoxImplCommon::openKeyboard()
{
    // Both labels go before the control appears, otherwise the text would be drawn twice. The
    // editing flag then keeps a setText call from bringing them back.
    if (_label)
        _label->setVisible(false);
    if (_labelPlaceHolder)
        _labelPlaceHolder->setVisible(false);
    _editingMode = true;
    setNativeVisible(true);
    nativeOpenKeyboard();
}

// Does not bring the labels back itself; onEndEditing does that.
void EditBoxImplCommon::closeKeyboard()
{
    nativeCloseKeyboard();
    _editingMode = false;
}

void EditBoxImplCommon::setVisible(bool visible)
{
    // Becoming visible brings back a label, not the native control, which openKeyboard shows.
    if (visible) {
        refreshInactiveText();
        return;
    }
    setNativeVisible(false);
    if (_label)
        _label->setVisible(false);
    if (_labelPlaceHolder)
        _labelPlaceHolder->setVisible(false);
}

void EditBoxImplCommon::setContentSize(const Size& size)
{
    _contentSize = size;
    placeInactiveLabels(size);
}

void EditBoxImplCommon::draw(Renderer*, const Mat4&, bool transformChanged)
{
    // Recomputing the screen rectangle is needed only after the box's transform changed.
    if (transformChanged)
        updateNativeFrame(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter()
{
    const char* text = getText();
    if (text)
        setInactiveText(text);
}

void EditBoxImplCommon::onEndEditing(const std::string&)
{
    // Must be cleared before the refresh, which would otherwise return without showing a label.
    // The text comes from _text, so the parameter is not needed.
    _editingMode = false;
    setNativeVisible(false);
    refreshInactiveText();
}

void EditBoxImplCommon::sendScriptEvent(const char* name)
{
    const int handler = _editBox->getScriptEditBoxHandler();
    if (handler == 0)
        return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine)
        return;
    // The event holds a pointer to this local data, so both are valid only until sendEvent
    // returns.
    CommonScriptData data(handler, name, _editBox);
    ScriptEvent event(ScriptEventKind::COMMON, &data);
    engine->sendEvent(&event);
}

void EditBoxImplCommon::editBoxEditingDidBegin()
{
    if (!_editBox)
        return;
    if (EditBoxDelegate* delegate = _editBox->getDelegate())
        delegate->editBoxEditingDidBegin(_editBox);
    sendScriptEvent("began");
}

void EditBoxImplCommon::editBoxEditingChanged(const std::string& text)
{
    if (!_editBox)
        return;
    // Stored before the listeners run, so they meet the new text. The labels are left as they are
    // until editing ends.
    _text = text;
    if (EditBoxDelegate* delegate = _editBox->getDelegate())
        delegate->editBoxTextChanged(_editBox, text);
    sendScriptEvent("changed");
}

void EditBoxImplCommon::editBoxEditingDidEnd(const std::string& text, TextInputEndAction action)
{
    if (!_editBox)
        return;
    _text = text;
    // A listener may take the box off the scene; it stays alive until the
    // reports are done.
    EditBox* editBox = _editBox;
    editBox->retain();
    if (EditBoxDelegate* delegate = editBox->getDelegate()) {
        // Converted by number, so the values of TextInputEndAction have to match those of
        // EndAction: 0, 1 and 3.
        delegate->editBoxEditingDidEndWithAction(editBox, static_cast<EditBoxDelegate::EndAction>(action));
        delegate->editBoxEditingDidEnd(editBox);
        delegate->editBoxReturn(editBox);
    }
    sendScriptEvent("ended");
    sendScriptEvent("return");
    // Uses _text instead of the parameter: a listener that called setText during the reports has
    // replaced it, and the label should show the replacement.
    if (_editBox)
        onEndEditing(_text);
    // This may be the last reference. The box's destructor deletes this implementation, so no
    // member may be touched after this call.
    editBox->release();
}

} // namespace ui
} // namespace e2d

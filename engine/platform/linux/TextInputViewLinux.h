#pragma once
// This port's text control for edit boxes. There is no toolkit text field
// here, so the view edits its text itself: while open it is the attached
// receiver of IMEDispatcher, which the GL view feeds with the window's typed
// characters, backspace and enter (or tests inject them there), and it
// paints its text in the system fonts over the frame. It holds one control
// at a time, a single-line field or a multi-line text view, with the
// keyboard type, capitalisation, correction, secure entry and return key the
// edit box's numbers select; those are kept for what asks (there is no
// on-screen keyboard to show them on), except secure entry, which masks the
// painted text with one bullet per character.
//
// Typed text goes in at the caret, which moves past it; backspace removes
// the character before the caret and forward delete the one after it. The
// arrow keys move the caret by a character (left, right) or a line (up,
// down, at the same character column, clamped to the line; on the first or
// last line, or in a single-line field, to the start or end of the text);
// home and end go to the start and end of the caret's line. Setting the
// text, beginning to edit and changing the control put the caret at the
// end. Lines here are the text's own line breaks, not the wrapped lines.
// On a single-line field a line feed is the return key: it ends editing and
// inserts nothing; a multi-line view takes it as text. Either kind also
// ends when the GL view has it give up the keyboard (a touch begins off
// it). The maximum length counts UTF-16 code units: a change that would
// make the text longer than it is refused (one that does not lengthen the
// text never is), and a text found longer after a change is cut, never
// inside a character.
//
// While editing, the view paints a caret bar in the text colour. A
// multi-line view fades its placeholder: every change of its text fades the
// placeholder in (empty text) or out over kPlaceholderFadeSeconds with an
// ease-in-out curve from wherever it is; the first paint after the control
// is made or shown puts an empty view's placeholder up at once. A single-line field shows its placeholder exactly while
// the text is empty. Fades run on the view's clock (setClock).
//
// Input-method composition: uncommitted (marked) text from IMEDispatcher is
// shown at the caret, underlined, with the caret at the input method's
// cursor and its selection underlined thicker, and the candidate window is
// told where the caret is (GLSurface::setTextInputRect). Marked text is not
// part of the text: no change report and no cut while it stands. The input
// method commits it (as inserted text) or drops it (empty marked text); when
// editing ends with marked text still there, it is committed first. Main
// thread only.

#include "base/events/IMEDelegate.h"
#include "platform/NativeTextInputView.h"
#include "platform/linux/NativeOverlay.h"

#include <cstddef>
#include <functional>
#include <string>

namespace e2d {

class GLViewImpl;

class TextInputViewLinux : public NativeTextInputView, public IMEDelegate, public NativeOverlay {
public:
    // Keyboard types (the platform's numbers).
    static constexpr int kKeyboardDefault = 0;
    static constexpr int kKeyboardURL = 3;
    static constexpr int kKeyboardPhonePad = 5;
    static constexpr int kKeyboardEmail = 7;
    static constexpr int kKeyboardDecimalPad = 8;
    // Return keys.
    static constexpr int kReturnKeyDefault = 0;
    static constexpr int kReturnKeyGo = 1;
    static constexpr int kReturnKeyNext = 4;
    static constexpr int kReturnKeySearch = 6;
    static constexpr int kReturnKeySend = 7;
    static constexpr int kReturnKeyDone = 9;
    // The grey of a placeholder nobody set a colour for.
    static const Color4B kLightGrey;
    static constexpr double kPlaceholderFadeSeconds = 0.25;

    // The control's settings as they stand.
    struct Control {
        bool multiLine = true;
        std::string text;
        std::string placeholder;
        std::string fontName;
        int fontSize = 0;
        std::string placeholderFontName;
        int placeholderFontSize = 0;
        Color4B textColor{255, 255, 255, 255};
        Color4B placeholderColor = kLightGrey;
        int alignment = 0;
        bool secureTextEntry = false;
        int keyboardType = kKeyboardDefault;
        int autocorrectionType = 0;
        int autocapitalizationType = 0;
        int returnKeyType = kReturnKeyDefault;
    };

    TextInputViewLinux(const Rect& frame, NativeTextInputPartner* partner);
    ~TextInputViewLinux() override;

    // Seconds of a monotonic clock for the placeholder's fade; the default
    // reads the steady clock. Tests set a fake one (null puts the default back).
    static void setClock(std::function<double()> clock);
    static double now();

    // --- NativeTextInputView --------------------------------------------------------
    void setFont(const std::string& name, int size) override;
    void setTextColor(const Color4B& color) override;
    void setPlaceholderFont(const std::string& name, int size) override;
    void setPlaceholderTextColor(const Color4B& color) override;
    void setTextHorizontalAlignment(int alignment) override;
    void setText(const std::string& text) override;
    void setPlaceHolder(const std::string& text) override;
    std::string getText() const override { return _control.text; }
    std::string getDefaultFontName() const override { return _control.fontName; }
    int getFontSize() const override { return _control.fontSize; }
    void setInputMode(int mode) override;
    void setInputFlag(int flag) override;
    void setReturnType(int returnType) override;
    void setVisible(bool visible) override;
    void updateFrame(const Rect& frame) override;
    const Rect& getFrame() const override { return getOverlayFrame(); }
    void openKeyboard() override;
    void closeKeyboard() override;
    bool isEditing() const override { return _editState; }
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    TextInputEndAction getEndAction() const override;

    // --- NativeOverlay -----------------------------------------------------------------
    bool isFirstResponder() const override { return _editState; }
    // Ends the editing as the return key does, without marking the return
    // as pressed: uncommitted text is committed, the partner hears the end
    // with the end action, and the keyboard closes unless another receiver
    // is attached.
    void resignFirstResponder() override;

    const Control& getControl() const { return _control; }
    int getDataInputMode() const { return _dataInputMode; }
    int getKeyboardReturnType() const { return _keyboardReturnType; }
    bool isReturnPressed() const { return _returnPressed; }
    // What the view paints: the text (bullets when secure) or, when the
    // text is empty, the placeholder.
    std::string displayedText() const;
    // The input method's uncommitted text (empty when none) and its cursor
    // and selection in characters.
    const std::string& getMarkedText() const { return _marked; }
    int getMarkedCursor() const { return _markedCursor; }
    int getMarkedSelectionLength() const { return _markedSelection; }
    // The text with the marked text standing at the caret.
    std::string composedText() const;
    // The caret as a byte offset into the text (always between characters).
    std::size_t getCaretPosition() const { return _caret; }
    // The caret's position in characters (code points, a stray byte counting one).
    int getCaretCharacterIndex() const;
    // The multi-line placeholder's opacity now, 0 to 1.
    float placeholderAlpha() const;

    // UTF-16 code units of a UTF-8 text (an invalid byte counts as one).
    static int utf16Length(const std::string& utf8);
    // The longest whole-character start of the text within `units` UTF-16 code units.
    static std::string cutToUtf16Length(const std::string& utf8, int units);

protected:
    // --- IMEDelegate -----------------------------------------------------------------
    bool canAttachWithIME() override { return true; }
    void didAttachWithIME() override;
    bool canDetachWithIME() override { return true; }
    void didDetachWithIME() override;
    void insertText(const char* text, std::size_t len) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text, int cursor, int selectionLength) override;
    const std::string& getContentText() override { return _control.text; }

    // --- NativeOverlay -----------------------------------------------------------------
    bool keyPressed(int keyCode) override;

    void paint(NativeViewPainter& painter, const GLView& view) override;

private:
    // Replaces the control, carrying its settings over.
    void replaceControl(bool multiLine);
    // Whether a change of `removedUnits` at the end into `replacement` keeps within the maximum length.
    bool shouldChange(int removedUnits, const std::string& replacement);
    void textChanged();
    // Replaces the bytes [start, end) of the text with `replacement` when the
    // maximum length allows it, leaving the caret after the replacement.
    bool replaceRange(std::size_t start, std::size_t end, const std::string& replacement);
    void moveCaret(int keyCode);
    // Starts fading the multi-line placeholder to `target` from where it is now.
    void fadePlaceholderTo(float target);
    // The caret bar inside `inner` (the text area in surface pixels).
    void paintCaret(NativeViewPainter& painter, const Rect& inner, float scale, int fontPixels);
    // The x of the character boundary `index` of `shown` on its line (surface pixels).
    float boundaryX(const std::u32string& shown, std::size_t index, const Rect& inner, int fontPixels) const;
    static GLViewImpl* glView();

    NativeTextInputPartner* _partner;
    Control _control;
    bool _editState = false;
    bool _returnPressed = false;
    int _dataInputMode = 5;
    int _keyboardReturnType = 0;
    std::size_t _caret = 0;
    // The multi-line placeholder's fade: from _fadeFrom at _fadeStart to _fadeTo.
    float _fadeFrom = 0.0f;
    float _fadeTo = 0.0f;
    double _fadeStart = 0.0;
    // Set when the control is made or shown: the next paint is its first draw.
    bool _needsDisplay = true;
    std::string _marked;
    int _markedCursor = 0;
    int _markedSelection = 0;
};

} // namespace e2d

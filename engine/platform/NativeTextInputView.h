#pragma once
// The platform's own text control, laid over the GL view while the player
// types into an edit box. The edit box's implementation creates one view,
// hands it every text, font, colour and keyboard setting, shows it over the
// box's screen rectangle and opens its keyboard; the view edits the text
// itself and reports begin, change and end of editing back to its partner.
//
// Numbers are the edit box's: input modes 0 (multi-line text) to 6 (one line
// of text), input flags 0 (masked) to 5 (no capitalisation), return types
// 0 (plain) to 5 (next). Lengths of the maximum-length rule count UTF-16 code
// units, and a cut never splits a character.
//
// Frames are in GL-view points with the origin at the top left. The port
// defines create(). Main thread only.

#include "math/Color4B.h"
#include "math/Rect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace e2d {

// How editing ended, as reported to the partner.
enum class TextInputEndAction : std::int32_t {
    NONE = 0,
    NEXT_FIELD = 1,
    RETURN = 3,
};

// What the view asks of, and reports to, the edit box it serves.
class NativeTextInputPartner {
public:
    virtual ~NativeTextInputPartner() = default;

    // Negative: no limit.
    virtual int getMaxLength() = 0;
    virtual void editBoxEditingDidBegin() = 0;
    // An accepted change, with the whole text (UTF-8).
    virtual void editBoxEditingChanged(const std::string& text) = 0;
    virtual void editBoxEditingDidEnd(const std::string& text, TextInputEndAction action) = 0;
    // Asked by a multi-line control when it stops editing, before the end report.
    virtual void refreshInactiveText() = 0;
};

class NativeTextInputView {
public:
    // A view on `frame` (points) serving `partner`, which must outlive it.
    // It starts as a hidden multi-line control with input flag 5 and return
    // type 0. It finds the GL view when it opens its keyboard.
    static std::unique_ptr<NativeTextInputView> create(const Rect& frame, NativeTextInputPartner* partner);

    virtual ~NativeTextInputView() = default;

    // Fonts: a platform font name (empty: the system font) and a size in points.
    virtual void setFont(const std::string& name, int size) = 0;
    virtual void setTextColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const std::string& name, int size) = 0;
    virtual void setPlaceholderTextColor(const Color4B& color) = 0;
    // 0 left, 1 centre, 2 right.
    virtual void setTextHorizontalAlignment(int alignment) = 0;
    virtual void setText(const std::string& text) = 0;
    virtual void setPlaceHolder(const std::string& text) = 0;
    virtual std::string getText() const = 0;
    // The current control's font name; empty when it has none.
    virtual std::string getDefaultFontName() const = 0;
    // The current control's font size in points.
    virtual int getFontSize() const = 0;

    // Mode 0 makes the control multi-line, any other a single line; the
    // text, placeholder, fonts, colours, flag and return type carry over.
    virtual void setInputMode(int mode) = 0;
    virtual void setInputFlag(int flag) = 0;
    virtual void setReturnType(int returnType) = 0;

    virtual void setVisible(bool visible) = 0;
    virtual void updateFrame(const Rect& frame) = 0;
    virtual const Rect& getFrame() const = 0;
    // Lays the control over the GL view and starts editing in it; closing
    // ends the editing and takes it off the view.
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual bool isEditing() const = 0;
    // Moves the GL view up by `distance` design units (0 or less: back to
    // where it was made) over `duration` seconds.
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual TextInputEndAction getEndAction() const = 0;
};

} // namespace e2d

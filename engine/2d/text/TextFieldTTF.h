#pragma once
// A label that edits its own text. It is registered with the text-input
// dispatcher for its whole life; while attached it receives typed text and
// backspaces, shows a placeholder in its own colour while empty, can mask
// the text for password entry (one mask text per character), and can show
// a blinking cursor that a touch places on a letter.
//
// A TextFieldDelegate may refuse attaching, detaching, each insertion and
// each deletion (an answer of true refuses), and may draw the field itself.
// Typed text is cut at its first line feed: the part before it is inserted,
// the line feed itself detaches the field (the keyboard closes). Text that
// is not well-formed UTF-8 is refused with a log line. Main thread only.

#include "2d/text/Label.h"
#include "base/RefMaking.h"
#include "base/events/IMEDelegate.h"
#include "math/Color4B.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace e2d {

class Camera;
class TextFieldTTF;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    // Each answers true to refuse.
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // The text about to be inserted (UTF-8, not terminated); a line feed
    // is offered alone as "\n".
    virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, std::size_t /*nLen*/)
    {
        return false;
    }
    // The bytes of the last character of the text.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, std::size_t /*nLen*/)
    {
        return false;
    }
    // True: the delegate drew the field and the label's own visit is skipped.
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                         std::uint32_t /*flags*/)
    {
        return false;
    }
};

class TextFieldTTF : public Label, public IMEDelegate {
public:
    // Autoreleased; null when the label cannot be set up.
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);

    ~TextFieldTTF() override;

    // A font name that is an existing file is tried as a TrueType font; any
    // other name, or a file that does not load, is a system font name.
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    TextFieldDelegate* getDelegate() const { return _delegate; }
    // Not retained.
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }

    // Characters of the input text.
    std::size_t getCharCount() const { return _charCount; }

    // --- virtual operations added to the label's, in this order ---------------
    // Attach / detach through the dispatcher; on success the platform
    // keyboard opens / closes. Both answer the dispatcher's result.
    bool attachWithIME() override;
    bool detachWithIME() override;
    virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    virtual void setColorSpaceHolder(const Color3B& color);
    virtual void setColorSpaceHolder(const Color4B& color);
    // Inserts the whole string as if typed.
    virtual void appendString(const std::string& text);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setSecureTextEntry(bool value);
    // Ignored when empty or unchanged.
    virtual void setPasswordTextStyle(const std::string& text);
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, std::size_t len) override;
    void deleteBackward() override;
    // An input method's uncommitted text: shown at the cursor (not masked
    // text only), never part of the input text; typing or deleting drops it.
    void setMarkedText(const std::string& text, int cursor, int selectionLength) override;
    const std::string& getMarkedText() const { return _markedText; }
    const std::string& getContentText() override { return _inputText; }
    // Editing keys, only with the cursor enabled: escape detaches, home and
    // end, left and right move the cursor, delete removes the character
    // after it. The dispatcher never sends these; they serve direct callers.
    void controlKey(EventKeyboard::KeyCode keyCode) override;

    // --- label and node overrides ------------------------------------------------
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void update(float delta) override;
    // Sets the input text and redraws: the text (or its mask), or the
    // placeholder in its colour while empty.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    // The input text's colour; shown only while the text is not empty.
    void setTextColor(const Color4B& color) override;
    const Color4B& getTextColor() const { return _colorText; }

    const std::string& getPasswordTextStyle() const { return _passwordStyleText; }
    bool isAttachedWithIME() const { return _isAttachWithIME; }

    // --- cursor --------------------------------------------------------------------
    // Only a TrueType label shows a cursor; refused for the other kinds.
    void setCursorEnabled(bool enabled);
    bool isCursorEnabled() const { return _cursorEnabled; }
    void setCursorChar(char cursor);
    char getCursorChar() const { return _cursorChar; }
    // Ignored without the cursor or past the end of the text.
    void setCursorPosition(std::size_t position);
    std::size_t getCursorPosition() const { return _cursorPosition; }
    // Places the cursor on the letter under the screen point (origin bottom
    // left), or at the end when the point is in the field but on no letter.
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

protected:
    TextFieldTTF() = default;

    // The body of the create functions of text fields: a freshly allocated
    // field set up with the font, then given the placeholder (an empty one
    // keeps the default); null, with the field deleted, when init refused.
    template <class T>
    static T* madeWithPlaceHolder(T* field, const std::string& placeholder, const std::string& fontName, float fontSize)
    {
        field = initAutoreleased(field, [&](T* made) { return made->initWithPlaceHolder("", fontName, fontSize); });
        if (field && !placeholder.empty())
            field->setPlaceHolder(placeholder);
        return field;
    }

    // The displayed string with the cursor mark inserted at the cursor.
    void makeStringSupportCursor(std::string& displayText);
    // Shows inputText again without changing it.
    void redraw() { setString(_inputText); }

    TextFieldDelegate* _delegate = nullptr;
    std::size_t _charCount = 0;
    std::string _inputText;
    std::string _markedText;
    int _markedCursor = 0;
    std::string _placeHolder;
    Color4B _colorSpaceHolder{127, 127, 127, 255};
    Color4B _colorText{255, 255, 255, 255};
    bool _secureTextEntry = false;
    std::string _passwordStyleText = "\xe2\x80\xa2";
    bool _cursorEnabled = false;
    std::size_t _cursorPosition = 0;
    char _cursorChar = '|';
    float _cursorShowingTime = 0.0f;
    bool _isAttachWithIME = false;
};

} // namespace e2d

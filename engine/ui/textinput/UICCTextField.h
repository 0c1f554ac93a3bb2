#pragma once
// The editable label inside a TextField widget: a TextFieldTTF that is its
// own delegate once it has entered the scene. It adds a maximum length in
// UTF-8 characters (typed text past it is cut, a full field takes nothing)
// and records which keyboard events happened as four flags for the widget
// to poll once per frame. In password mode the display is re-masked after
// every edit. Main thread only.

#include "2d/text/TextFieldTTF.h"

#include <cstddef>
#include <string>

namespace e2d {
namespace ui {

class UICCTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    // Autoreleased; null when the label cannot be set up.
    static UICCTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    ~UICCTextField() override = default;

    void onEnter() override;

    // Refuses nothing; each records its flag (a line feed alone records none;
    // an insertion into a full field is refused).
    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, std::size_t nLen) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* delText, std::size_t nLen) override;

    void insertText(const char* text, std::size_t len) override;
    void deleteBackward() override;

    void setMaxLengthEnabled(bool enable) { _maxLengthEnabled = enable; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }
    // Characters of the input text.
    int getCharCount() const { return static_cast<int>(TextFieldTTF::getCharCount()); }

    void setPasswordEnabled(bool enable) { setSecureTextEntry(enable); }
    bool isPasswordEnabled() const { return isSecureTextEntry(); }
    void setPasswordStyleText(const std::string& styleText) { setPasswordTextStyle(styleText); }
    // Shows one mask per character of the text (at most the maximum length
    // when that is on) without changing the input text.
    void setPasswordText(const std::string& text);

    void setAttachWithIME(bool attach) { _attachWithIME = attach; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool detach) { _detachWithIME = detach; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool insert) { _insertText = insert; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool deleteBackward) { _deleteBackward = deleteBackward; }
    bool getDeleteBackward() const { return _deleteBackward; }

protected:
    UICCTextField() = default;

    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

} // namespace ui
} // namespace e2d

#pragma once
// A receiver of typed text (text fields, edit boxes). It registers with the
// IMEDispatcher for its whole lifetime; at most one delegate is attached and
// receives text and deletions, while every registered delegate hears the
// keyboard's show and hide notifications. The defaults refuse attaching.
// Main thread only.

#include "base/events/EventKeyboard.h"
#include "math/Rect.h"

#include <cstddef>
#include <string>

namespace e2d {

struct IMEKeyboardNotificationInfo {
    Rect begin;     // the keyboard's frame before the animation
    Rect end;       // after it
    float duration; // seconds
};

class IMEDelegate {
public:
    // Unregisters; if attached, leaves no delegate attached (no callback).
    virtual ~IMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // UTF-8 bytes and their byte length.
    virtual void insertText(const char* /*text*/, std::size_t /*len*/) {}
    virtual void deleteBackward() {}
    // Uncommitted input-method text shown at the caret until it is committed
    // (as inserted text) or dropped (empty text); it is not part of the
    // content. Cursor and selection count characters into it.
    virtual void setMarkedText(const std::string& /*text*/, int /*cursor*/, int /*selectionLength*/) {}
    virtual void controlKey(EventKeyboard::KeyCode /*keyCode*/) {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}
};

} // namespace e2d

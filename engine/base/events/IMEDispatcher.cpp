/*
 * Keeps a list of registered delegates and a pointer to the one that currently receives text.
 * Attaching and detaching ask the delegates involved for consent, change the pointer, then tell
 * them about it. Text, marked text and deletions follow that pointer, while keyboard notifications
 * walk the list. A delegate must be registered before it can attach, and removing it also clears
 * the pointer if it was attached.
 */
#include "base/events/IMEDispatcher.h"

#include "base/events/IMEDelegate.h"

#include <algorithm>

namespace e2d {

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    // Function-local: thread-safe creation, destroyed at process exit.
    static IMEDispatcher s_instance;
    return &s_instance;
}

bool IMEDispatcher::isRegistered(IMEDelegate* delegate) const
{
    return std::find(_delegates.begin(), _delegates.end(), delegate) != _delegates.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    // Refusing duplicates keeps one entry per delegate, so removeDelegate() can erase a single
    // entry and leave no stale pointer behind.
    if (!delegate || isRegistered(delegate))
        return;
    _delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (!delegate)
        return;
    auto it = std::find(_delegates.begin(), _delegates.end(), delegate);
    if (it == _delegates.end())
        return;
    // Cleared without asking canDetachWithIME() or calling didDetachWithIME(), since the delegate
    // may be in its destructor.
    if (_delegateWithIme == delegate)
        _delegateWithIme = nullptr;
    _delegates.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || !isRegistered(delegate))
        return false;
    if (_delegateWithIme) {
        // Attaching the current delegate again succeeds without any callback.
        if (_delegateWithIme == delegate)
            return true;
        // Both consents are gathered before anything changes. If A is attached and B asks, a
        // refusal by either leaves A attached and neither is notified; B is not even asked when A
        // refuses.
        if (!_delegateWithIme->canDetachWithIME() || !delegate->canAttachWithIME())
            return false;
        IMEDelegate* old = _delegateWithIme;
        // Cleared before the callback, so the old delegate sees itself as no longer attached
        // inside didDetachWithIME().
        _delegateWithIme = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    _delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    // Only the attached delegate can detach; for another one the call returns false and leaves the
    // attachment alone.
    if (!delegate || _delegateWithIme != delegate)
        return false;
    if (!delegate->canDetachWithIME())
        return false;
    _delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, std::size_t len)
{
    if (text && len > 0 && _delegateWithIme)
        _delegateWithIme->insertText(text, len);
}

void IMEDispatcher::dispatchMarkedText(const std::string& text, int cursor, int selectionLength)
{
    if (_delegateWithIme)
        _delegateWithIme->setMarkedText(text, cursor, selectionLength);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_delegateWithIme)
        _delegateWithIme->deleteBackward();
}

const std::string& IMEDispatcher::getContentText()
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string kEmpty;
    return _delegateWithIme ? _delegateWithIme->getContentText() : kEmpty;
}

// A delegate may unregister (die) inside a notification: walk a copy and
// skip those already gone.
#define E2D_IME_NOTIFY_ALL(method)                                                                                     \
    do {                                                                                                               \
        const std::vector<IMEDelegate*> delegates = _delegates;                                                        \
        for (IMEDelegate * delegate : delegates) {                                                                     \
            if (isRegistered(delegate))                                                                                \
                delegate->method(info);                                                                                \
        }                                                                                                              \
    } while (0)

// The macro refers to info by name, so the parameter must keep it. Delegates share one info
// object, so a change made by one is seen by the next; those registered during the walk are not in
// the copy and miss this notification.
void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    E2D_IME_NOTIFY_ALL(keyboardWillShow);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    E2D_IME_NOTIFY_ALL(keyboardDidShow);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    E2D_IME_NOTIFY_ALL(keyboardWillHide);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    E2D_IME_NOTIFY_ALL(keyboardDidHide);
}

#undef E2D_IME_NOTIFY_ALL

} // namespace e2d

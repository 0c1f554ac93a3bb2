#pragma once
// The process-wide registry of text-input receivers. The platform's GL view
// feeds it typed text, backspaces and keyboard notifications; text goes to
// the one attached delegate, notifications to every registered delegate in
// registration order. Main thread only; only the creation is guarded.

#include <cstddef>
#include <string>
#include <vector>

namespace e2d {

class IMEDelegate;
struct IMEKeyboardNotificationInfo;

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // Text of `len` UTF-8 bytes for the attached delegate; null text, zero
    // length or no attached delegate: nothing.
    void dispatchInsertText(const char* text, std::size_t len);
    void dispatchDeleteBackward();
    // The input method's uncommitted text for the attached delegate (empty:
    // the composition ended without committing); cursor and selection count
    // characters into it.
    void dispatchMarkedText(const std::string& text, int cursor, int selectionLength);
    const std::string& getContentText();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    bool isAnyDelegateAttachedWithIME() const { return _delegateWithIme != nullptr; }

protected:
    friend class IMEDelegate;

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

private:
    IMEDispatcher() = default;
    bool isRegistered(IMEDelegate* delegate) const;

    std::vector<IMEDelegate*> _delegates; // registration order, no duplicates
    IMEDelegate* _delegateWithIme = nullptr;
};

} // namespace e2d

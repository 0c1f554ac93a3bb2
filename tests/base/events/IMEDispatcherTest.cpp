/*
 * Exercises the handover of text input between delegates and checks which callbacks reach which of
 * them. Recording delegates append their callbacks to a log owned by the test, so comparing the
 * whole log checks the order of calls and the absence of extra ones. Both tests use the same
 * shared dispatcher, so they rely on delegates being locals whose destruction ends their
 * attachment.
 */
#include "base/events/IMEDispatcher.h"
#include "base/events/IMEDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2d;

namespace {

// Records every call; whether it may attach or detach is set per test.
class RecordingDelegate : public IMEDelegate {
public:
    // The log is borrowed and must outlive the delegate; the tests declare it first, so it is
    // destroyed last.
    RecordingDelegate(std::vector<std::string>* log, std::string name, bool canAttach = true, bool canDetach = true)
        : _log(log), _name(std::move(name)), _canAttach(canAttach), _canDetach(canDetach)
    {
    }

    void setCanDetach(bool canDetach) { _canDetach = canDetach; }

protected:
    bool canAttachWithIME() override { return _canAttach; }
    bool canDetachWithIME() override { return _canDetach; }
    void didAttachWithIME() override { _log->push_back(_name + " attached"); }
    void didDetachWithIME() override { _log->push_back(_name + " detached"); }
    void insertText(const char* text, size_t len) override
    {
        _log->push_back(_name + " text " + std::string(text, len));
    }
    void deleteBackward() override { _log->push_back(_name + " delete"); }
    void setMarkedText(const std::string& text, int cursor, int selection) override
    {
        _log->push_back(_name + " marked " + text + " " + std::to_string(cursor) + "+" + std::to_string(selection));
    }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override
    {
        // Logs tenths as a whole number, so 0.5 becomes "5" and no float formatting enters the
        // comparison.
        _log->push_back(_name + " will show " + std::to_string(int(info.duration * 10)));
    }

private:
    std::vector<std::string>* _log;
    std::string _name;
    bool _canAttach;
    bool _canDetach;
};

// Uses every default of the interface.
class DefaultDelegate : public IMEDelegate {};

} // namespace

TEST(IMEDispatcher, AttachDetachAndText)
{
    std::vector<std::string> log;
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    RecordingDelegate a(&log, "a");
    RecordingDelegate b(&log, "b");
    DefaultDelegate plain;

    EXPECT_FALSE(plain.attachWithIME());
    EXPECT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME()); // already attached: true, no callback
    EXPECT_EQ(log, (std::vector<std::string>{"a attached"}));

    a.setCanDetach(false);
    // While a refuses to detach, b cannot take over, and neither delegate gets a callback.
    EXPECT_FALSE(b.attachWithIME());
    EXPECT_FALSE(a.detachWithIME());
    a.setCanDetach(true);
    // Attaching b detaches a first, hence "a detached" before "b attached" in the log.
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_FALSE(a.detachWithIME()); // no longer attached

    ime->dispatchInsertText("hi", 2);
    // Zero length and null text are both dropped before they reach the delegate.
    ime->dispatchInsertText("ignored", 0);
    ime->dispatchInsertText(nullptr, 3);
    ime->dispatchDeleteBackward();
    ime->dispatchMarkedText("ka", 1, 1);
    ime->dispatchMarkedText("", 0, 0); // dropped: still told
    EXPECT_EQ(log, (std::vector<std::string>{"a attached", "a detached", "b attached", "b text hi", "b delete",
                                             "b marked ka 1+1", "b marked  0+0"}));
    log.clear();

    IMEKeyboardNotificationInfo info{Rect(), Rect(), 0.5f};
    // Unlike text, keyboard notifications also reach a, which is not attached.
    ime->dispatchKeyboardWillShow(info);
    EXPECT_EQ(log, (std::vector<std::string>{"a will show 5", "b will show 5"}));
}

TEST(IMEDispatcher, DestroyingTheAttachedDelegateLeavesNoneAttached)
{
    std::vector<std::string> log;
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    {
        RecordingDelegate gone(&log, "gone");
        // Leaving this block destroys the delegate while attached; no "gone detached" entry is
        // expected from that.
        EXPECT_TRUE(gone.attachWithIME());
    }
    EXPECT_FALSE(ime->isAnyDelegateAttachedWithIME());
    ime->dispatchInsertText("lost", 4);
    ime->dispatchMarkedText("lost", 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"gone attached"}));
}

// The Linux text control's tables: input modes to control kind and keyboard,
// return types to return keys, flags that add up, and what a change of
// control carries over.

#include "platform/linux/TextInputViewLinux.h"

#include <gtest/gtest.h>

namespace e2d {
namespace {

// The tests read the control's state directly, so the callbacks have nothing to do.
class NullPartner : public NativeTextInputPartner {
public:
    int getMaxLength() override { return -1; }
    void editBoxEditingDidBegin() override {}
    void editBoxEditingChanged(const std::string&) override {}
    void editBoxEditingDidEnd(const std::string&, TextInputEndAction) override {}
    void refreshInactiveText() override {}
};

TEST(TextInputViewLinuxTest, InputModesChooseTheControlAndKeyboard)
{
    NullPartner partner;
    TextInputViewLinux view(Rect(0, 0, 90, 30), &partner);
    // A fresh view reports mode 5 yet holds a multi-line control, while choosing mode 5 in the
    // table below gives a single-line one. The starting state is therefore not the same as a call
    // of setInputMode(5).
    EXPECT_TRUE(view.getControl().multiLine);
    EXPECT_EQ(view.getDataInputMode(), 5);
    EXPECT_EQ(view.getFontSize(), 20);
    struct Case {
        int mode;
        bool multiLine;
        int keyboard;
    };
    // One view goes through all the rows in order, so the last row also shows a single-line
    // control turning back into a multi-line one. 42 stands for a mode with no entry of its own
    // and gets the single-line default.
    const Case cases[] = {
        {1, false, TextInputViewLinux::kKeyboardEmail},      {2, false, TextInputViewLinux::kKeyboardDecimalPad},
        {3, false, TextInputViewLinux::kKeyboardPhonePad},   {4, false, TextInputViewLinux::kKeyboardURL},
        {5, false, TextInputViewLinux::kKeyboardDecimalPad}, {6, false, TextInputViewLinux::kKeyboardDefault},
        {42, false, TextInputViewLinux::kKeyboardDefault},   {0, true, TextInputViewLinux::kKeyboardDefault},
    };
    for (const Case& c : cases) {
        view.setInputMode(c.mode);
        EXPECT_EQ(view.getControl().multiLine, c.multiLine) << c.mode;
        EXPECT_EQ(view.getControl().keyboardType, c.keyboard) << c.mode;
    }
}

TEST(TextInputViewLinuxTest, ReturnTypesAndFlagsSurviveAChangeOfControl)
{
    NullPartner partner;
    TextInputViewLinux view(Rect(0, 0, 90, 30), &partner);
    // Indexed by return type: type 1 gives key 9, and types 0 and 6 both give key 0.
    const int returnKeys[] = {0, 9, 7, 6, 1, 4, 0};
    for (int type = 0; type < 7; ++type) {
        view.setReturnType(type);
        EXPECT_EQ(view.getControl().returnKeyType, returnKeys[type]) << type;
    }
    view.setText("hello");
    view.setPlaceHolder("name");
    view.setFont("DejaVu Sans", 17);
    view.setTextColor(Color4B(1, 2, 3, 4));
    view.setReturnType(5);
    // Both flags are set before either result is read, so flag 1 must leave the secure entry of
    // flag 0 in place.
    view.setInputFlag(0);
    view.setInputFlag(1);
    EXPECT_TRUE(view.getControl().secureTextEntry);
    EXPECT_EQ(view.getControl().autocorrectionType, 1);

    // Leaves the multi-line control the view started with, which makes the view build a new one.
    view.setInputMode(6);
    const TextInputViewLinux::Control& c = view.getControl();
    EXPECT_FALSE(c.multiLine);
    EXPECT_EQ(c.text, "hello");
    EXPECT_EQ(c.placeholder, "name");
    EXPECT_EQ(c.fontName, "DejaVu Sans");
    EXPECT_EQ(c.fontSize, 17);
    EXPECT_EQ(c.textColor, Color4B(1, 2, 3, 4));
    EXPECT_EQ(c.returnKeyType, TextInputViewLinux::kReturnKeyNext);
    // The last flag is applied again to the new control; secure entry came
    // from an earlier one and does not.
    EXPECT_EQ(c.autocorrectionType, 1);
    EXPECT_FALSE(c.secureTextEntry);
    // Replacing the control must not count as the user ending the edit.
    EXPECT_EQ(view.getEndAction(), TextInputEndAction::NONE);
}

} // namespace
} // namespace e2d

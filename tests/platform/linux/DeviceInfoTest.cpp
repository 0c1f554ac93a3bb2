// The device's description, its vendor identifier kept in the preferences,
// and the clipboard without a window.

#include "platform/DeviceInfo.h"
#include "platform/Clipboard.h"
#include "platform/UserDefault.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace e2d {

namespace {

// Each test gets a writable folder of its own, so an identifier stored by one test is not found by
// the next.
class DeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("E2D_WRITABLE_PATH", tree.root().c_str(), 1);
        // An instance left over from earlier would bring its own values along, so the next
        // getInstance() has to build a new one.
        UserDefault::destroyInstance();
    }
    void TearDown() override
    {
        UserDefault::destroyInstance();
        ::unsetenv("E2D_WRITABLE_PATH");
    }
    test::TempTree tree;
};

TEST_F(DeviceInfoTest, VendorIdentifierIsAUuidKeptAcrossRuns)
{
    const std::string id = DeviceInfo::getVendorIdentifier();
    EXPECT_TRUE(DeviceInfo::isUuidText(id)) << id;
    // Index 14 is the first digit of the third group: 8 digits, a hyphen, 4 digits and another
    // hyphen come before it.
    EXPECT_EQ(id[14], '4') << "a random (version 4) UUID";
    EXPECT_EQ(DeviceInfo::getVendorIdentifier(), id);
    // A new process reads the same preferences.
    UserDefault::destroyInstance();
    EXPECT_EQ(DeviceInfo::getVendorIdentifier(), id);
    // A damaged entry is replaced.
    UserDefault::getInstance()->setStringForKey(DeviceInfo::kVendorIdentifierKey, "not-a-uuid");
    const std::string replaced = DeviceInfo::getVendorIdentifier();
    EXPECT_TRUE(DeviceInfo::isUuidText(replaced));
    // Getting a different identifier also shows that the old one is not being served from memory
    // in place of the damaged entry.
    EXPECT_NE(replaced, id);
    EXPECT_NE(DeviceInfo::makeUuid(), DeviceInfo::makeUuid());
}

TEST_F(DeviceInfoTest, DescribesTheMachine)
{
    EXPECT_FALSE(DeviceInfo::getModel().empty());
    EXPECT_FALSE(DeviceInfo::getSystemVersion().empty());
    EXPECT_FALSE(DeviceInfo::getMachine().empty());
    // These are 36 hexadecimal digits, the right length but without hyphens, so length and digits
    // alone do not make a UUID.
    EXPECT_FALSE(DeviceInfo::isUuidText("0123456789abcdef0123456789abcdef0123"));
    // Upper and lower case digits may be mixed.
    EXPECT_TRUE(DeviceInfo::isUuidText("01234567-89ab-cdef-0123-456789ABCDEF"));
}

TEST_F(DeviceInfoTest, ClipboardWithoutAWindowStaysInTheProcess)
{
    // The text goes beyond ASCII so that a loss of its multi-byte characters would show.
    Clipboard::setText("copied 文字");
    EXPECT_EQ(Clipboard::getText(), "copied 文字");
    Clipboard::setText("");
    EXPECT_EQ(Clipboard::getText(), "");
}

} // namespace

} // namespace e2d

// The start-up settings file and the program's numbers: what reads, and what
// is refused with the file, the line and the reason.

#include "shell/LaunchOptions.h"
#include "support/NoWait.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <string>

namespace e2d::test {

namespace {

// Feeds settings text to LaunchOptions::loadFile through files in a temporary tree, and single
// numbers to parseInteger directly. Each table row holds an input and the expected refusal, with
// an empty string meaning success. A refusal is checked for its message and, in two of the tests,
// for the values it leaves untouched. Rows that load a file start with fresh options, so no value
// carries over from the row before.
struct SettingsCase {
    const char* text;
    const char* error; // empty: the file reads
};

TEST(LaunchOptionsTest, SettingsFileTable)
{
    // strtod would accept "nan" and stop quietly at the x of "0.5x", so those rows hold the reader
    // to stricter rules than the C function. A carriage return before the line end is accepted.
    const SettingsCase cases[] = {
        {"# comment\n\nclear_color = 0.5 0.25 0 1\nwidth = 640\nheight = 200\n", ""},
        {"  width=32  \r\n", ""},
        {"colour = 1 1 1 1\n", ":1: unknown key 'colour'"},
        {"width = 64\nclear_color = 1 1 1\n", ":2: bad value for 'clear_color': expected 4 numbers"},
        {"clear_color = 1 1 1 1 1\n", "expected 4 numbers (red green blue alpha), got 5"},
        {"clear_color = 1 1.5 1 1\n", "1.5 is outside 0..1"},
        {"clear_color = 1 nan 1 1\n", "'nan' is not a number"},
        {"clear_color = 1 0.5x 1 1\n", "'0.5x' is not a number"},
        {"width = 800abc\n", "bad value for 'width': '800abc' not a whole number"},
        {"width = 800 600\n", "expected 1 number, got 2"},
        {"height = 0\n", "'0' must be at least 1"},
        {"height = 9000\n", "'9000' must be at most 8192"},
        {"width\n", ":1: expected key = value"},
    };
    for (const auto& c : cases) {
        TempTree tree;
        tree.write("demo.conf", c.text);
        LaunchOptions options;
        std::string error;
        const bool ok = options.loadFile(tree.path("demo.conf"), &error);
        if (*c.error == '\0') {
            EXPECT_TRUE(ok) << c.text << error;
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
            // rfind from position 0 can match only at the start, so the message has to begin with
            // the file's path.
            EXPECT_EQ(error.rfind(tree.path("demo.conf"), 0), 0u) << error;
        }
    }
}

TEST(LaunchOptionsTest, AFileReadsWholeOrChangesNothing)
{
    TempTree tree;
    tree.write("good.conf", "clear_color = 0.5 0.25 0 1\nwidth = 640\n");
    // The good width comes before the bad height, so a reader that stored values as it went would
    // leave 100 instead of 640.
    tree.write("bad.conf", "width = 100\nheight = -1\n");
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(options.loadFile(tree.path("good.conf"), &error)) << error;
    EXPECT_EQ(options.width, 640);
    // good.conf sets no height; 320 is what the options start with.
    EXPECT_EQ(options.height, 320);
    EXPECT_FLOAT_EQ(options.clearColor[1], 0.25f);
    EXPECT_FALSE(options.loadFile(tree.path("bad.conf"), &error));
    EXPECT_EQ(options.width, 640);
    EXPECT_FALSE(options.loadFile(tree.path("missing.conf"), &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// Only a regular settings file of at most kMaxFileBytes is read: anything
// else is refused at once with the reason, and a FIFO is never waited on.
TEST(LaunchOptionsTest, OnlyASmallRegularFileIsRead)
{
    TempTree tree;
    ASSERT_EQ(::mkfifo(tree.path("fifo.conf").c_str(), 0600), 0);
    tree.makeDir("folder.conf");
    // Two bytes, kMaxFileBytes and a newline make 65536 + 3 = 65539, just over the limit; the next
    // file has 1 + 65534 + 1 = 65536, exactly the limit, and is read.
    tree.write("big.conf", "# " + std::string(LaunchOptions::kMaxFileBytes, 'x') + "\n");
    tree.write("full.conf", "#" + std::string(LaunchOptions::kMaxFileBytes - 2, 'x') + "\n");
    const struct {
        const char* name;
        const char* why; // "" when it reads
    } cases[] = {
        {"fifo.conf", ": not a regular file (a FIFO)"},
        {"folder.conf", ": not a regular file (a folder)"},
        {"big.conf", ": larger than 64 KiB (65539 bytes)"},
        {"full.conf", ""},
    };
    for (const auto& c : cases) {
        LaunchOptions options;
        std::string error;
        bool ok = false;
        // Opening a FIFO for reading normally blocks until a writer comes, so the load goes
        // through a helper that reports whether it returned; the load's own result comes back
        // through ok.
        ASSERT_TRUE(
            returnsWithoutWaiting([&] { ok = options.loadFile(tree.path(c.name), &error); }, {tree.path("fifo.conf")}))
            << c.name;
        EXPECT_EQ(ok, *c.why == '\0') << c.name << ": " << error;
        if (!ok) {
            EXPECT_EQ(error, "cannot read " + tree.path(c.name) + c.why);
        }
    }
}

struct IntegerCase {
    const char* text;
    long long value; // when why is empty
    const char* why;
};

TEST(LaunchOptionsTest, IntegersAreWholeAndInRange)
{
    // 4294967297 is 2 to the power 32 plus 1, which narrowed to 32 bits would be 1 and pass. The
    // 20-digit texts do not fit a long long, yet they are refused by the bound on their side, not
    // as malformed.
    const IntegerCase cases[] = {
        {"10", 10, ""},
        {"+7", 7, ""},
        {"2147483647", INT_MAX, ""},
        {"10abc", 0, "not a whole number"},
        {"", 0, "not a whole number"},
        {"-", 0, "not a whole number"},
        {" 5", 0, "not a whole number"},
        {"1e3", 0, "not a whole number"},
        {"0", 0, "must be at least 1"},
        {"-3", 0, "must be at least 1"},
        {"4294967297", 0, "must be at most 2147483647"},
        {"99999999999999999999", 0, "must be at most 2147483647"},
        {"-99999999999999999999", 0, "must be at least 1"},
    };
    for (const auto& c : cases) {
        // -42 is outside 1 to INT_MAX, so finding it afterwards shows that a refusal wrote
        // nothing.
        long long value = -42;
        std::string why;
        const bool ok = LaunchOptions::parseInteger(c.text, 1, INT_MAX, &value, &why);
        if (*c.why == '\0') {
            EXPECT_TRUE(ok) << c.text << ": " << why;
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(why, c.why) << c.text;
            EXPECT_EQ(value, -42) << c.text;
        }
    }
}

} // namespace

} // namespace e2d::test

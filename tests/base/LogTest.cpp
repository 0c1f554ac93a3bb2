/*
 * Checks what e2d::log hands to its three outlets: the forwarder, the installed sink and standard
 * output. The forwarder gets the bare text, while the sink and standard output get it with a
 * newline added. LogTestSink collects lines, StdoutCapture diverts the process's output into a
 * temporary file, and escapeCases pairs raw text with the form expected at all three. Forwarder
 * and sink stay installed between calls, so each test unhooks what it installed before it ends.
 */
#include "base/Log.h"
#include "base/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

TEST(Log, ForwardsWholeLinesOfAnyLength)
{
    std::vector<std::string> lines;
    // The lambda holds lines by reference, so the forwarder has to be replaced before this vector
    // goes out of scope.
    e2d::setLogForwarder([&](const std::string& l) { lines.push_back(l); });
    e2d::log("value %d and %s", 42, "text");
    // Far longer than a usual line: it has to arrive in one call, neither cut nor split.
    std::string longText(40000, 'x');
    e2d::log("%s", longText.c_str());
    e2d::setLogForwarder({});
    e2d::log("not forwarded");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "value 42 and text");
    EXPECT_EQ(lines[1], longText);
}

namespace {
class LogTestSink : public e2d::LogSink {
public:
    void logLine(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};
} // namespace

TEST(Log, SinkGetsLinesWithNewlineAndOnlyItsOwnerUnhooksIt)
{
    auto sink = std::make_shared<LogTestSink>();
    auto other = std::make_shared<LogTestSink>();
    e2d::setLogSink(sink);
    e2d::log("to the sink %d", 1);
    // The raw pointer serves only to identify a sink, so an owner that is not the current one
    // cannot unhook somebody else's.
    e2d::clearLogSink(other.get()); // not the installed one: no effect
    e2d::log("still to the sink");
    e2d::clearLogSink(sink.get());
    e2d::log("to nobody");
    EXPECT_EQ(sink->lines, (std::vector<std::string>{"to the sink 1\n", "still to the sink\n"}));
    EXPECT_TRUE(other->lines.empty());
}

namespace {

// Standard output of the process sent to a file for as long as it lives.
class StdoutCapture {
public:
    StdoutCapture()
    {
        // Text still in the stdio buffer has to go to the real output now; flushed later, it would
        // land in the file.
        std::fflush(stdout);
        _file = std::tmpfile();
        // After dup2 this duplicate is the only way back to the real output.
        _saved = dup(STDOUT_FILENO);
        dup2(fileno(_file), STDOUT_FILENO);
    }
    // text() sets _file to null, so output is restored here only if nobody asked for the text, for
    // instance when a test leaves early.
    ~StdoutCapture()
    {
        if (_file)
            text();
    }
    // Restores standard output and returns what was written meanwhile.
    std::string text()
    {
        // Pushes buffered text into the file while the descriptor still points there; after the
        // dup2 it would appear on the real output. Call this function once at most, since it
        // closes both the file and the saved descriptor.
        std::fflush(stdout);
        dup2(_saved, STDOUT_FILENO);
        close(_saved);
        std::string out;
        // The duplicated descriptor shares its offset with the file, which now stands behind the
        // last byte written.
        std::rewind(_file);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), _file)) > 0;)
            out.append(buffer, n);
        std::fclose(_file);
        _file = nullptr;
        return out;
    }

private:
    std::FILE* _file = nullptr;
    int _saved = -1;
};

struct EscapeCase {
    std::string text;
    std::string logged;
};

// Every kind of byte a caller may pass, as the log writes it.
std::vector<EscapeCase> escapeCases()
{
    return {
        {"a clean line 42 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 no-break\xc2\xa0space",
         "a clean line 42 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 no-break\xc2\xa0space"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"\x1b]0;a terminal title\x07", "\\x1b]0;a terminal title\\x07"},
        {"bell\x07 and del\x7f and cr\rover", "bell\\x07 and del\\x7f and cr\\rover"},
        {"csi\xc2\x9b"
         "31m next\xc2\x85line",
         "csi\\u009b31m next\\u0085line"},
        {"stray \x80 continuation", "stray \\x80 continuation"},
        {"cut \xe6\x97", "cut \\xe6\\x97"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"past the range \xf4\x90\x80\x80", "past the range \\xf4\\x90\\x80\\x80"},
        {"tab\tkept", "tab\tkept"},
        {"a backslash \\x1b stays", "a backslash \\x1b stays"},
        // A newline cannot start a line of its own: what follows is indented.
        {"a\nfake line", "a\n\tfake line"},
        {"main.lua:3: boom\nstack traceback:\n\t[C]: in function 'error'\n\tmain.lua:3: in main chunk",
         "main.lua:3: boom\n\tstack traceback:\n\t[C]: in function 'error'\n\tmain.lua:3: in main chunk"},
        {"two\n\nnewlines", "two\n\t\n\tnewlines"},
        {"a last newline\n", "a last newline\n"},
        // Text a caller escaped already comes out as that caller wrote it.
        {e2d::StringUtils::forLog("\x1b[2J\x07 \xc2\x9b a\\b\n\xff\t"), "\\x1b[2J\\x07 \\u009b a\\\\b\\n\\xff\\t"},
    };
}

} // namespace

TEST(Log, ControlBytesAndIllFormedTextAreEscapedForEveryReader)
{
    auto sink = std::make_shared<LogTestSink>();
    std::vector<std::string> forwarded;
    e2d::setLogSink(sink);
    e2d::setLogForwarder([&](const std::string& l) { forwarded.push_back(l); });
    std::string written;
    {
        StdoutCapture capture;
        for (const EscapeCase& c : escapeCases())
            e2d::log("%s", c.text.c_str());
        // What the log wrote is written unchanged when logged again.
        for (const EscapeCase& c : escapeCases())
            e2d::log("%s", c.logged.c_str());
        // %c with 0 puts a NUL in the middle of the line; the word "byte" survives only if the log
        // goes by the formatted length and does not stop at the NUL.
        e2d::log("nul%cbyte", 0);
        written = capture.text();
    }
    e2d::setLogForwarder({});
    e2d::clearLogSink(sink.get());

    std::vector<std::string> expected;
    // Both rounds expect the same text: the first logs the raw form, the second logs the already
    // escaped one.
    for (int round = 0; round < 2; ++round)
        for (const EscapeCase& c : escapeCases())
            expected.push_back(c.logged);
    expected.push_back("nul\\x00byte");
    EXPECT_EQ(forwarded, expected);
    std::string expectedStdout;
    std::vector<std::string> expectedSink;
    for (const std::string& line : expected) {
        expectedStdout += line + "\n";
        expectedSink.push_back(line + "\n");
    }
    EXPECT_EQ(written, expectedStdout);
    EXPECT_EQ(sink->lines, expectedSink);
}

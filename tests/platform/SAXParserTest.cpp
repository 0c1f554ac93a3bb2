/*
 * Runs XML through both in-memory readers and the file reader of SAXParser and compares the
 * callbacks with expected lists. RecordingDelegator turns each callback into a line of text, and
 * runSax wires a new parser to a new recorder for one document, so cases share no state. The tests
 * that need a particular buffer, file or log set up the parser themselves. They cover accepted and
 * malformed input, the depth and size limits, and a replay of the fuzz corpus.
 */
#include "platform/SAXParser.h"

#include "base/Log.h"
#include "platform/SAXDelegator.h"

#include "fuzz/platform/SAXParserFuzz.h"
#include "support/AllocationProbe.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace e2d;

namespace {

// Every event as one line: "<name a=1 b=2>", "</name>", "'text'".
class RecordingDelegator : public SAXDelegator {
public:
    // The parser is kept only to compare it with the ctx argument: each callback must receive the
    // parser that raised it. It is not owned.
    explicit RecordingDelegator(SAXParser* parser) : _parser(parser) {}

    void startElement(void* ctx, const char* name, const char** atts) override
    {
        EXPECT_EQ(ctx, _parser);
        std::string line = std::string("<") + name;
        // The attributes come as a flat array of name, value, name, value, ended by a null
        // pointer, hence the step of two. An element without attributes must still pass an array
        // holding that null, because the loop reads *a first.
        for (const char** a = atts; *a; a += 2)
            line += std::string(" ") + a[0] + "=" + a[1];
        events.push_back(line + ">");
    }
    void endElement(void* ctx, const char* name) override
    {
        EXPECT_EQ(ctx, _parser);
        events.push_back(std::string("</") + name + ">");
    }
    void textHandler(void* ctx, const char* text, int len) override
    {
        EXPECT_EQ(ctx, _parser);
        // The text is built from its length, so the recorder doesn't rely on a NUL after it.
        events.push_back("'" + std::string(text, static_cast<size_t>(len)) + "'");
    }

    std::vector<std::string> events;

private:
    SAXParser* _parser;
};

// Selects the entry point in runSax: Document calls parse() and InPlace calls parseIntrusive().
enum class Reader { Document, InPlace };

struct SaxRun {
    bool ok;
    std::vector<std::string> events;
};

// Parses one document with the chosen reader and returns the result together with the events. The
// events are copied out because the delegator and the parser end with this call.
SaxRun runSax(Reader reader, const std::string& xml)
{
    SAXParser parser;
    EXPECT_TRUE(parser.init("UTF-8"));
    RecordingDelegator delegator(&parser);
    parser.setDelegator(&delegator);
    // Each run gets its own writable copy, with no NUL added after the last byte, so the readers
    // must respect the length they are given.
    std::vector<char> bytes(xml.begin(), xml.end());
    const bool ok = reader == Reader::Document ? parser.parse(bytes.data(), bytes.size())
                                               : parser.parseIntrusive(bytes.data(), bytes.size());
    return {ok, delegator.events};
}

using Events = std::vector<std::string>;

TEST(SAXParser, EventsTableForBothReaders)
{
    struct Case {
        const char* what;
        std::string xml;
        Events events;
    } cases[] = {
        {"attributes and text", R"(<a x="1" y="2">hi</a>)", {"<a x=1 y=2>", "'hi'", "</a>"}},
        {"no attributes", "<a/>", {"<a>", "</a>"}},
        {"nested elements and mixed text",
         R"(<root><b/><c k='v'>t<d>u</d>w</c></root>)",
         {"<root>", "<b>", "</b>", "<c k=v>", "'t'", "<d>", "'u'", "</d>", "'w'", "</c>", "</root>"}},
        {"entities expanded", R"(<a t="&lt;&amp;">x &gt; y</a>)", {"<a t=<&>", "'x > y'", "</a>"}},
        {"declaration and comment skipped", "<?xml version=\"1.0\"?><!-- c --><a>1</a>", {"<a>", "'1'", "</a>"}},
        {"byte-order mark", "\xEF\xBB\xBF<a>1</a>", {"<a>", "'1'", "</a>"}},
    };
    for (const auto& c : cases) {
        // Both readers must produce identical events, so a difference between them fails on the
        // case that shows it.
        for (Reader reader : {Reader::Document, Reader::InPlace}) {
            SaxRun run = runSax(reader, c.xml);
            EXPECT_TRUE(run.ok) << c.what << " reader " << static_cast<int>(reader);
            EXPECT_EQ(run.events, c.events) << c.what << " reader " << static_cast<int>(reader);
        }
    }
}

TEST(SAXParser, MalformedXmlIsRefusedWithoutEvents)
{
    std::string tooDeep;
    // The <= makes kMaxDepth + 1 nested elements, one more than is allowed. The tags balance, so
    // depth is the sole reason for refusal.
    for (int i = 0; i <= SAXParser::kMaxDepth; ++i)
        tooDeep += "<n>";
    for (int i = 0; i <= SAXParser::kMaxDepth; ++i)
        tooDeep += "</n>";
    const std::string cases[] = {
        "abc",                // text where a node must start
        "<a><b></a>",         // closing tag of another element
        "<a>",                // unclosed
        "<a x=1/>",           // unquoted attribute
        "<a x=\"1/>",         // unterminated value
        "<a><!-- never ends", // unterminated comment
        tooDeep,
    };
    for (const auto& xml : cases) {
        for (Reader reader : {Reader::Document, Reader::InPlace}) {
            SaxRun run = runSax(reader, xml);
            EXPECT_FALSE(run.ok) << xml.substr(0, 40) << " reader " << static_cast<int>(reader);
            // Several cases start with a valid <a>, yet no startElement may arrive. A document
            // must thus be accepted as a whole before its first event is delivered; a delegator
            // never has to undo half a document.
            EXPECT_TRUE(run.events.empty()) << xml.substr(0, 40) << " reader " << static_cast<int>(reader);
        }
    }
    // At the limit itself both readers still accept.
    std::string atLimit;
    for (int i = 0; i < SAXParser::kMaxDepth; ++i)
        atLimit += "<n>";
    for (int i = 0; i < SAXParser::kMaxDepth; ++i)
        atLimit += "</n>";
    EXPECT_TRUE(runSax(Reader::Document, atLimit).ok);
    EXPECT_TRUE(runSax(Reader::InPlace, atLimit).ok);
}

TEST(SAXParser, InPlaceReaderStopsAtNulAndLeavesTheCallersBytes)
{
    SAXParser parser;
    RecordingDelegator delegator(&parser);
    parser.setDelegator(&delegator);
    // The NUL is at index 8 of 12 bytes. What follows is an unclosed <b>, which would make the
    // parse fail or add an event if the reader went on to the full length.
    char bytes[] = {'<', 'a', '>', 'x', '<', '/', 'a', '>', '\0', '<', 'b', '>'};
    const std::vector<char> before(std::begin(bytes), std::end(bytes));
    EXPECT_TRUE(parser.parseIntrusive(bytes, sizeof bytes));
    EXPECT_EQ(delegator.events, (Events{"<a>", "'x'", "</a>"}));
    // The caller's buffer must come back unchanged, even though the reader is called intrusive and
    // takes a writable pointer.
    EXPECT_EQ(std::vector<char>(std::begin(bytes), std::end(bytes)), before);
}

TEST(SAXParser, FilesAreReadThroughFileUtils)
{
    test::TempTree tree;
    tree.write("doc.xml", "<map w=\"3\"><layer/></map>");
    SAXParser parser;
    RecordingDelegator delegator(&parser);
    parser.setDelegator(&delegator);
    EXPECT_TRUE(parser.parse(tree.path("doc.xml")));
    EXPECT_EQ(delegator.events, (Events{"<map w=3>", "<layer>", "</layer>", "</map>"}));

    // The same parser is used again after a success, so the recorder is emptied first; the check
    // after the three refusals then covers just those.
    delegator.events.clear();
    EXPECT_FALSE(parser.parse(tree.path("missing.xml")));
    tree.write("empty.xml", "");
    EXPECT_FALSE(parser.parse(tree.path("empty.xml")));
    // Capture starts after the missing and empty files, so the expected single line belongs to the
    // call without a file name.
    test::LogCapture logCapture;
    EXPECT_FALSE(parser.parse(std::string()));
    logCapture.stop();
    const std::vector<std::string> logged = logCapture.lines();
    EXPECT_TRUE(delegator.events.empty());
    EXPECT_EQ(logged, (std::vector<std::string>{"SAXParser: refused: no file name given"}));
}

// A document past the bound is refused by its size, before it is read.
TEST(SAXParser, AFilePastTheBoundIsNotRead)
{
    E2D_SKIP_WITHOUT_ALLOCATION_PROBE();
    test::TempTree tree;
    tree.write("huge.xml", "");
    // Sparse: no disk is used.
    ASSERT_EQ(::truncate(tree.path("huge.xml").c_str(), static_cast<off_t>(SAXParser::kMaxBytes + 1)), 0);
    SAXParser parser;
    RecordingDelegator delegator(&parser);
    parser.setDelegator(&delegator);
    e2dtest::AllocationProbe probe;
    EXPECT_FALSE(parser.parse(tree.path("huge.xml")));
    // The largest allocation seen must stay below 1 MiB (1048576 bytes), which a buffer for the
    // file's contents would exceed if the bound itself is above that.
    EXPECT_LT(probe.largest(), std::size_t{1} << 20);
    EXPECT_TRUE(delegator.events.empty());
}

TEST(SAXParserCorpus, EveryInputBehaves)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_PLATFORM_FUZZ_CORPUS_DIR) / "sax_parser";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The fuzz entry point returns an empty string when the input behaves and a description
        // otherwise, which the failure message then prints.
        EXPECT_EQ(runSaxParserInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Without a minimum count, an empty corpus folder would let the test pass having checked
    // nothing.
    EXPECT_GE(files, 5);
}

} // namespace

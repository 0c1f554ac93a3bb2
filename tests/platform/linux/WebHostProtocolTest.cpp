// The local protocol between a web view and its host program: every kind
// comes back as it was sent, a reader takes only the other side's kinds, a
// header past its kind's bound is refused before a byte of its body is
// wanted, bodies decode strictly, and the bytes may arrive in any pieces.
// The committed fuzz corpus of the game's reader is replayed here too.

#include "platform/linux/webview/WebHostProtocol.h"
#include "fuzz/platform/WebHostProtocolFuzz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace e2d {
namespace {

// Kept by hand: a kind missing here is skipped by the tests that loop over the list. The last ten
// are the host's, a number PiecesOfAnySizeGiveTheSameMessages also expects.
const std::vector<WebHostKind> kAllKinds = {
    WebHostKind::Start,   WebHostKind::Settings,   WebHostKind::Folders, WebHostKind::Scheme,   WebHostKind::Size,
    WebHostKind::Buffers, WebHostKind::Release,    WebHostKind::LoadURL, WebHostKind::LoadData, WebHostKind::Stop,
    WebHostKind::Reload,  WebHostKind::Back,       WebHostKind::Forward, WebHostKind::Script,   WebHostKind::Answer,
    WebHostKind::Visible, WebHostKind::Background, WebHostKind::Touch,   WebHostKind::Ping,     WebHostKind::Quit,
    WebHostKind::Hello,   WebHostKind::Pong,       WebHostKind::Log,     WebHostKind::State,    WebHostKind::Finished,
    WebHostKind::Failed,  WebHostKind::Bridge,     WebHostKind::Ask,     WebHostKind::Result,   WebHostKind::Picture,
};

// A message of `kind` with every field its layout has set to a value of its own.
WebHostMessage filled(WebHostKind kind)
{
    // Walks the layout and counts each field type apart, because numbers, reals and texts are kept
    // in arrays of their own. The second 'u' field goes to u[1] even when a text stands between
    // the two.
    WebHostMessage message;
    message.kind = kind;
    const WebHostProtocol::Layout* layout = WebHostProtocol::layoutOf(kind);
    std::size_t numbers = 0, reals = 0, texts = 0;
    for (const WebHostProtocol::Field& field : layout->fields) {
        if (field.type == 'u') {
            // Differs by position and by kind, so swapped fields show: the first number is 1000
            // plus the kind, the second 1007 plus the kind.
            message.u[numbers] = 1000 + numbers * 7 + static_cast<std::uint64_t>(kind);
            ++numbers;
        } else if (field.type == 'f') {
            // Quarters are exact in binary, so the values can be compared for equality after the
            // trip.
            message.f[reals] = 0.25 + static_cast<double>(reals);
            ++reals;
        } else if (field.type == 's') {
            // Ends in a two-byte UTF-8 character, so a length counted in characters instead of
            // bytes would cut the text.
            message.s[texts] = std::string(layout->name) + " text " + std::to_string(texts) + " \xc3\xa9";
            ++texts;
        } else if (field.type == 'l')
            message.list = {"/res", "/res/extra", ""};
    }
    return message;
}

// What one call of feed saw: the messages completed before the end or the break, and the reader's
// reason if it broke.
struct Fed {
    bool ok = true;
    std::vector<WebHostMessage> messages;
    std::string why;
    // Stays 0 when the header is refused or never completed.
    std::size_t wantedAfterHeader = 0;
};

// Feeds bytes as a socket would, the reader asking for its pieces.
Fed feed(WebHostProtocol& reader, const std::string& bytes)
{
    Fed fed;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Never hands over more than the reader asked for, which is the room space() has to offer.
        // A reader that wants nothing ends the loop, since copying no bytes would repeat it
        // forever.
        const std::size_t count = std::min(reader.want(), bytes.size() - at);
        if (count == 0)
            break;
        std::memcpy(reader.space(), bytes.data() + at, count);
        at += count;
        if (!reader.filled(count)) {
            fed.ok = false;
            fed.why = reader.why();
            return fed;
        }
        // The position counts from the start of all the bytes, so this notes the first message's
        // header only. It is read before take(), which may move the reader on.
        if (at == WebHostProtocol::kHeaderBytes)
            fed.wantedAfterHeader = reader.want();
        WebHostMessage message;
        // Tried after each piece; it gives a message only once one is whole.
        if (reader.take(message))
            fed.messages.push_back(message);
    }
    return fed;
}

// The kind and then the length, four bytes each in the machine's own byte order. The length counts
// the body alone, without these eight bytes.
std::string header(std::uint32_t kind, std::uint32_t length)
{
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &kind, 4);
    std::memcpy(&bytes[4], &length, 4);
    return bytes;
}

// The count in front of a text or a list in a body, written as the header's words are.
std::string word(std::uint32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &value, 4);
    return bytes;
}

TEST(WebHostProtocol, EveryKindComesBackAsItWasSent)
{
    for (WebHostKind kind : kAllKinds) {
        const WebHostProtocol::Layout* layout = WebHostProtocol::layoutOf(kind);
        ASSERT_NE(layout, nullptr) << static_cast<int>(kind);
        SCOPED_TRACE(layout->name);
        const WebHostMessage sent = filled(kind);
        // The flag names the side whose messages the reader accepts: true reads what the game
        // sends, false what the host sends.
        WebHostProtocol reader(layout->fromGame);
        const Fed fed = feed(reader, WebHostProtocol::encode(sent));
        ASSERT_TRUE(fed.ok) << fed.why;
        ASSERT_EQ(fed.messages.size(), 1u);
        EXPECT_TRUE(webhostfuzz::sameMessage(fed.messages[0], sent));
        // A full message must fit the bound its header is checked against, or the reader would
        // refuse what encode made.
        EXPECT_LE(WebHostProtocol::encode(sent).size() - WebHostProtocol::kHeaderBytes, layout->maxBody());
    }
}

TEST(WebHostProtocol, AReaderTakesOnlyWhatTheOtherSideSends)
{
    for (WebHostKind kind : kAllKinds) {
        const WebHostProtocol::Layout* layout = WebHostProtocol::layoutOf(kind);
        SCOPED_TRACE(layout->name);
        WebHostProtocol wrongSide(!layout->fromGame);
        const Fed fed = feed(wrongSide, WebHostProtocol::encode(filled(kind)));
        EXPECT_FALSE(fed.ok);
        EXPECT_NE(fed.why.find("which this side never receives"), std::string::npos) << fed.why;
        // Nothing was held, so the refusal came from the header and not from the body.
        EXPECT_EQ(wrongSide.mostHeld(), 0u);
    }
    WebHostProtocol game(false);
    // A number that is no kind at all gets a reason of its own, apart from a known kind sent the
    // wrong way.
    const Fed unknown = feed(game, header(77, 0));
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.why, "a message of unknown kind 77");
}

// The host's largest kinds, and the game's: one byte past the bound breaks
// the stream at the header, with no room made for the body; at the bound
// the body is wanted (a long one a piece at a time).
TEST(WebHostProtocol, AHeaderPastItsBoundIsRefusedBeforeItsBody)
{
    struct Case {
        WebHostKind kind;
        std::size_t bound;
    };
    // Each bound is the sum of its fields at their largest: 8 for a number, 4 plus its own limit
    // for a text. A Pong is two numbers, 8 + 8 = 16; a State is one text and two numbers, 4 +
    // kMaxURLBytes + 16.
    const Case cases[] = {
        {WebHostKind::Result, 8 + 8 + 4 + WebHostProtocol::kMaxResultBytes},
        {WebHostKind::Log, 4 + WebHostProtocol::kMaxLogBytes},
        {WebHostKind::State, 4 + WebHostProtocol::kMaxURLBytes + 16},
        {WebHostKind::Picture, 40},
        {WebHostKind::Pong, 16},
        {WebHostKind::LoadData,
         4 + WebHostProtocol::kMaxPageBytes + 4 + 256 + 4 + 256 + 4 + 3 * WebHostProtocol::kMaxPathBytes + 16},
    };
    for (const Case& c : cases) {
        const WebHostProtocol::Layout* layout = WebHostProtocol::layoutOf(c.kind);
        SCOPED_TRACE(layout->name);
        EXPECT_EQ(layout->maxBody(), c.bound);
        WebHostProtocol past(layout->fromGame);
        const Fed refused =
            feed(past, header(static_cast<std::uint32_t>(c.kind), static_cast<std::uint32_t>(c.bound + 1)) + "body");
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.why, std::string("a ") + layout->name + " message of " + std::to_string(c.bound + 1) +
                                   " bytes, more than its bound of " + std::to_string(c.bound));
        // Wanting nothing is how a broken reader shows itself to the loop that feeds it.
        EXPECT_EQ(past.want(), 0u);
        EXPECT_EQ(past.mostHeld(), 0u);
        WebHostProtocol at(layout->fromGame);
        const Fed wanted = feed(at, header(static_cast<std::uint32_t>(c.kind), static_cast<std::uint32_t>(c.bound)));
        EXPECT_TRUE(wanted.ok) << wanted.why;
        // A body up to kMostWanted is asked for whole; of a longer one only that much is asked for
        // first, so a header alone cannot claim the full room.
        EXPECT_EQ(wanted.wantedAfterHeader, std::min(c.bound, WebHostProtocol::kMostWanted));
    }
}

TEST(WebHostProtocol, BodiesDecodeStrictly)
{
    const std::string url = "file:///res/page.html";
    struct Case {
        const char* name;
        bool fromGame;
        WebHostKind kind;
        std::string body;
        const char* why;
    };
    // Each header below states its body's true length, so the refusal comes from decoding the
    // fields. Fields count from 1 in the reasons. The Finished body is 4 + 21 + 2 bytes, and its
    // text takes 25, leaving 2; the Pong body's 12 bytes hold one number and half of the next. The
    // 257 empty folders are well formed and fail on their count alone.
    const Case cases[] = {
        {"bytes past the fields", false, WebHostKind::Finished, word(url.size()) + url + "xy",
         "a Finished message with 2 bytes past its fields"},
        {"a text longer than its body", false, WebHostKind::Bridge, word(200) + url,
         "a Bridge message whose field 1 is cut short or past its bound"},
        {"a number cut short", false, WebHostKind::Pong, std::string(12, '\1'),
         "a Pong message whose field 2 is cut short or past its bound"},
        {"a field past its own bound", true, WebHostKind::LoadData,
         word(4) + "page" + word(257) + std::string(257, 't') + word(0) + word(0),
         "a LoadData message whose field 2 is cut short or past its bound"},
        {"a list past its count", true, WebHostKind::Folders, word(257) + std::string(257 * 4, '\0'),
         "a Folders message whose field 1 is cut short or past its bound"},
        {"a folder past its bound", true, WebHostKind::Folders, word(1) + word(4097) + std::string(4097, 'f'),
         "a Folders message whose field 1 is cut short or past its bound"},
        {"an empty body", false, WebHostKind::Picture, "",
         "a Picture message whose field 1 is cut short or past its bound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebHostProtocol reader(c.fromGame);
        const Fed fed = feed(
            reader, header(static_cast<std::uint32_t>(c.kind), static_cast<std::uint32_t>(c.body.size())) + c.body);
        EXPECT_FALSE(fed.ok);
        EXPECT_EQ(fed.why, c.why);
        EXPECT_TRUE(fed.messages.empty());
        // Broken for good.
        EXPECT_EQ(reader.want(), 0u);
        // Even a report of no bytes is refused once the stream is broken.
        EXPECT_FALSE(reader.filled(0));
    }
}

TEST(WebHostProtocol, PiecesOfAnySizeGiveTheSameMessages)
{
    // Only the host's kinds, because one reader takes one side's messages.
    std::string stream;
    for (WebHostKind kind : kAllKinds)
        if (!WebHostProtocol::layoutOf(kind)->fromGame)
            stream += WebHostProtocol::encode(filled(kind));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    // A piece as long as the stream is the undivided reading the others are compared with.
    const webhostfuzz::Reading whole = webhostfuzz::readInPieces(bytes, stream.size(), stream.size());
    EXPECT_EQ(whole.problem, "");
    EXPECT_EQ(whole.broken, "");
    EXPECT_EQ(whole.messages.size(), 10u);
    // 7, 8 and 9 lie around the eight-byte header: the first piece stops a byte short of its end,
    // exactly at it, or a byte into what follows.
    for (std::size_t piece : {1u, 3u, 7u, 8u, 9u, 61u}) {
        const webhostfuzz::Reading pieces = webhostfuzz::readInPieces(bytes, stream.size(), piece);
        EXPECT_EQ(pieces.problem, "") << piece;
        EXPECT_EQ(pieces.messages, whole.messages) << piece;
    }
}

TEST(WebHostProtocolCorpus, EveryInputIsReadWithinItsBounds)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_PLATFORM_FUZZ_CORPUS_DIR) / "web_host_protocol";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty answer means the input kept every rule the fuzz target checks; otherwise the
        // text says which one failed. An input may well be a broken stream.
        EXPECT_EQ(webhostfuzz::runWebHostProtocolInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Without a least count, an empty directory would pass with nothing replayed.
    EXPECT_GE(files, 10);
}

} // namespace
} // namespace e2d

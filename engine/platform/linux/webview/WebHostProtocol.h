#pragma once
// The one local protocol between a web view in the game's process and its
// host program (e2d-webview-host), which holds the browser engine. Both
// sides use this class. A message is a header, its kind and the length of
// its body (4 bytes each, in this machine's byte order), then the body laid
// out as the kind's layout says: whole numbers and reals of 8 bytes, texts
// as a 4-byte length and their bytes, lists as a 4-byte count and their
// texts. Every kind has its own bound on its body and on each text in it.
//
// A reader (one per side) takes only the kinds the other side sends and
// checks a header's kind and length against the kind's bound before it
// wants a byte of the body; it is fed exactly the bytes it wants, so it
// never holds more than one header and one body, and that body within its
// bound. A body is decoded strictly: each text within its field's bound,
// each list within its count, nothing left over. The first fault breaks the
// stream for good (why() names it): the other side is then ended, never
// read on.
//
// The fields of each kind, in order (u: a whole number, f: a real, s: a
// text, l: a list of texts), into WebHostMessage's u[], f[], s[] and list:
//
//   From the game
//   Start       u memory limit (MB), u budget clock (WebHostBudgetClock)
//   Settings    f script time-out, f time-out of a request that skips
//               cached data (seconds)
//   Folders     l resource folders (real paths)
//   Scheme      s the bridge scheme
//   Size        u width, u height (points), f scale (pixels a point)
//   Buffers     u generation, u count, u width, u height (pixels); the
//               count's shared-memory files travel with the message
//   Release     u generation, u index: the game is done with that picture
//   LoadURL     s url, u skip cached data
//   LoadData    s data, s type, s encoding, s base URL
//   Stop, Reload, Back, Forward, Quit: nothing
//   Script      u id, f time-out (seconds), s script
//   Answer      u navigation id, u allowed
//   Visible     u visible
//   Background  u transparent
//   Touch       u phase (0 began, 1 moved, 2 ended, 3 cancelled), u finger,
//               f x, f y (points from the page's top-left corner)
//   Ping        u sequence
//
//   From the host
//   Hello       u the engine runs, s why not
//   Pong        u sequence, u navigations asked so far
//   Log         s a line for the game's log (page text already escaped)
//   State       s the page's URL, u can go back, u can go forward
//   Finished    s url
//   Failed      s url
//   Bridge      s url
//   Ask         u navigation id, s url
//   Result      u script id, u ok, s the result's text or why there is none
//   Picture     u generation, u index, u sequence, u width, u height

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

enum class WebHostKind : std::uint32_t {
    Start = 1,
    Settings,
    Folders,
    Scheme,
    Size,
    Buffers,
    Release,
    LoadURL,
    LoadData,
    Stop,
    Reload,
    Back,
    Forward,
    Script,
    Answer,
    Visible,
    Background,
    Touch,
    Ping,
    Quit,

    Hello = 101,
    Pong,
    Log,
    State,
    Finished,
    Failed,
    Bridge,
    Ask,
    Result,
    Picture,
};

// How the host's page budgets read the time: the steady clock, or (for
// tests) a clock held still or moving a second at each reading.
enum class WebHostBudgetClock : std::uint64_t { Steady = 0, Still = 1, SecondPerReading = 2 };

struct WebHostMessage {
    WebHostKind kind = WebHostKind::Ping;
    std::array<std::uint64_t, 5> u{};
    std::array<double, 2> f{};
    std::array<std::string, 4> s;
    std::vector<std::string> list;
};

class WebHostProtocol {
public:
    static constexpr std::size_t kHeaderBytes = 8;
    // A URL, in bytes, wherever one crosses (the web view's URL bound).
    static constexpr std::size_t kMaxURLBytes = 8192;
    // A script's result, in the page's characters (UTF-16 units), and in
    // bytes as UTF-8, at most three for each character. The game holds an
    // answer as it arrives and once more as the text it hands over (and a
    // script takes its own copy): 3 MiB each at most keeps an answer at its
    // bound within a few frames' worth of the game's memory.
    static constexpr std::size_t kMaxResultCharacters = std::size_t(1) << 20;
    static constexpr std::size_t kMaxResultBytes = 3 * kMaxResultCharacters;
    // A log line from the host.
    static constexpr std::size_t kMaxLogBytes = 4096;
    // What the game sends: a page given as a string, a script.
    static constexpr std::size_t kMaxPageBytes = std::size_t(64) << 20;
    static constexpr std::size_t kMaxScriptBytes = std::size_t(64) << 20;
    // Resource folders, each a path.
    static constexpr std::size_t kMaxFolders = 256;
    static constexpr std::size_t kMaxPathBytes = 4096;
    // A string page's type and encoding names, and its base URL (a file URL
    // of a path, each byte escaped at worst).
    static constexpr std::size_t kMaxNameBytes = 256;
    static constexpr std::size_t kMaxBaseURLBytes = 3 * kMaxPathBytes + 16;
    // A body's bytes wanted at once (a longer one comes in pieces), into
    // room kept from one message to the next; a longer text at a body's end
    // is taken over, not copied.
    static constexpr std::size_t kMostWanted = 65536;
    // Pictures: shared buffers at once, and pixels a side.
    static constexpr std::size_t kMaxBuffers = 4;
    static constexpr std::size_t kMaxPictureSide = 8192;

    struct Field {
        char type = 0;
        // A text's bytes, or a list's count (each of its texts kMaxPathBytes).
        std::uint32_t bound = 0;
    };
    struct Layout {
        const char* name = nullptr;
        bool fromGame = false;
        std::array<Field, 5> fields{};
        // The most a body of the kind can be.
        std::size_t maxBody() const;
    };

    // The layout of a kind; null for no kind.
    static const Layout* layoutOf(WebHostKind kind);
    static const char* nameOf(WebHostKind kind);
    // The message's header and body. The message must fit its kind's layout.
    static std::string encode(const WebHostMessage& message);
    // The bytes encode() makes of the message, and the same written at `out`
    // (room for encodedSize()).
    static std::size_t encodedSize(const WebHostMessage& message);
    static void encodeInto(const WebHostMessage& message, std::uint8_t* out);
    // Decodes a body of `kind` into `message`; false with why when it does not fit.
    static bool decode(WebHostKind kind, const std::uint8_t* body, std::size_t size, WebHostMessage& message,
                       std::string& why);

    // A reader of what the other side sends: the host reads the game's
    // messages (`readsGameMessages`), the game the host's.
    explicit WebHostProtocol(bool readsGameMessages);

    // Where the next bytes go, and how many to read there: never past the
    // header or body being read; 0 while a message waits to be taken or the
    // stream is broken.
    std::uint8_t* space();
    std::size_t want() const;
    // `count` bytes (at most want()) were put at space(). False once the
    // stream is broken (why()).
    bool filled(std::size_t count);
    // The message the bytes completed, taken once.
    bool take(WebHostMessage& message);
    bool broken() const { return !_why.empty(); }
    const std::string& why() const { return _why; }
    // The most body bytes this reader has held at once.
    std::size_t mostHeld() const { return _mostHeld; }

private:
    bool fail(const std::string& why);

    bool _readsGameMessages;
    std::array<std::uint8_t, kHeaderBytes> _header{};
    std::size_t _headerRead = 0;
    WebHostKind _kind = WebHostKind::Ping;
    // Decodes the body read, taking a long text at its end over rather
    // than copying it.
    static bool decodeTaking(WebHostKind kind, std::string& body, WebHostMessage& message, std::string& why);

    // The body being read: its bytes land in the scratch room and are added
    // to the body as they come, so the memory a long one fills is touched
    // as its bytes arrive (over as many frames as they take), not when its
    // header does; room is kept for the next message when small.
    std::unique_ptr<std::uint8_t[]> _scratch;
    std::string _body;
    std::size_t _bodySize = 0;
    bool _inBody = false;
    bool _ready = false;
    WebHostMessage _message;
    std::string _why;
    std::size_t _mostHeld = 0;
};

} // namespace e2d

#pragma once
// The game's end of the socket to a web view's host: the game's messages
// queued and written as the socket takes them (never waiting on it), and
// the host's messages read without waiting, each checked against its kind's
// bound (WebHostProtocol) before its body is read. Files passed with a
// message (the picture buffers) are sent with its first byte. Nothing the
// host sends is read past its bound, and no file the host sends is taken.
//
// What waits for the host is bounded in the game's memory, not only in
// message bytes: the messages are written straight into mappings of their
// own (no allocation for each), small ones packed in chunks of kChunkBytes,
// each larger one (a page, a script) in one of its size, and a mapping goes
// back to the system once the socket has taken it. A host that lets more
// wait than the bounds (kMaxWaitingBytes of small messages, such as the
// replies to what it sends; a page and a script of the largest, and change,
// of large ones) is taken for one that does not read. Main thread only.

#include "platform/linux/webview/WebHostProtocol.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace e2d {

class WebHostChannel {
public:
    using Clock = std::chrono::steady_clock;

    // Messages up to this size are packed in shared chunks of kChunkBytes.
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 20;
    static constexpr std::size_t kMaxPackedMessageBytes = std::size_t(64) << 10;
    // The most memory small messages may take while they wait (the pages
    // of their chunks they have written).
    static constexpr std::size_t kMaxWaitingBytes = std::size_t(16) << 20;
    // The most memory large messages may take while they wait: a page
    // string and a script of the largest, and change.
    static constexpr std::size_t kMaxWaitingLargeBytes =
        WebHostProtocol::kMaxPageBytes + WebHostProtocol::kMaxScriptBytes + (std::size_t(16) << 20);

    // Takes `socket` over (non-blocking).
    explicit WebHostChannel(int socket);
    ~WebHostChannel();
    WebHostChannel(const WebHostChannel&) = delete;
    WebHostChannel& operator=(const WebHostChannel&) = delete;

    // Queues a message (with copies of `files`) and writes what the socket
    // takes. False, queueing nothing, when the queue would pass its bound.
    bool send(const WebHostMessage& message, const std::vector<int>& files = {});
    // Writes what waits, as far as the socket takes it; false once writing
    // failed (the host has gone).
    bool flush();
    // Message bytes waiting, the memory they take, and when a byte last
    // went (or the queue emptied).
    std::size_t queuedBytes() const { return static_cast<std::size_t>(_queuedTotal - _sentTotal); }
    std::size_t waitingMemory() const { return _packedMemory + _largeMemory; }
    // The bytes every channel of this process has mapped for messages and
    // not yet given back to the system.
    static std::size_t mappedBytes();
    Clock::time_point lastWritten() const { return _lastWritten; }
    // Whether a message carrying files waits (not yet begun).
    bool filesWaiting() const { return !_files.empty(); }

    enum class Read { Message, Nothing, Closed, Broken };
    // The next whole message, when the socket holds it (reading at most
    // `byteBudget` bytes, counted down); Closed when the host closed its
    // end, Broken (with why) when what it sent breaks the protocol.
    Read read(WebHostMessage& message, std::size_t& byteBudget, std::string& why);
    // The most body bytes read at once.
    std::size_t mostHeld() const { return _reader.mostHeld(); }

private:
    // A mapping of messages: written up to `used`, sent up to `sent`.
    struct Block {
        std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        std::size_t used = 0;
        std::size_t sent = 0;
        // Of a packed chunk, the pages its messages have written: the
        // memory it holds (the rest of its mapping is never touched).
        std::size_t touched = 0;
        bool packed = false;
    };
    // Files that go with the message starting at `at` (a position in the
    // stream of bytes queued).
    struct Files {
        std::uint64_t at = 0;
        std::vector<int> files;
    };

    // What one write did: some bytes went (or none, interrupted), the
    // socket is full, or writing failed.
    enum class Written { Some, Full, Failed };

    bool map(std::size_t size, bool packed);
    void unmap(Block& block);
    // Lets the front block go once all of it was sent; false (keeping it)
    // when it is the last chunk, kept for the next messages.
    bool dropSentBlock();
    // How much of `front` the next write takes, and the files that go with
    // it (`with`, left as it is when none do).
    std::size_t nextWriteLength(const Block& front, const Files*& with) const;
    Written writeOnce(Block& front, std::size_t length, const Files* with);

    int _socket;
    WebHostProtocol _reader{false};
    std::deque<Block> _blocks;
    std::deque<Files> _files;
    std::uint64_t _queuedTotal = 0;
    std::uint64_t _sentTotal = 0;
    std::size_t _packedMemory = 0;
    std::size_t _largeMemory = 0;
    Clock::time_point _lastWritten = Clock::now();
    bool _failed = false;
};

} // namespace e2d

/*
 * Queues messages for the host in a row of mappings and reads what the host sends through the
 * protocol's reader. send() encodes into the last block, or a new one, then calls flush(), which
 * writes from the front block until the socket is full. Two running totals, bytes queued and bytes
 * sent, are positions in one stream: their difference is what waits, and files are matched to the
 * first byte of their message by them.
 */
#include "platform/linux/webview/WebHostChannel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace e2d {

namespace {

// Counts whole mappings, so a chunk counts in full here while _packedMemory counts only its
// touched pages.
std::size_t s_mappedBytes = 0;

// With pages of 4096 bytes, 5000 becomes 8192, while 4096 stays as it is.
std::size_t pageRounded(std::size_t size)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

} // namespace

WebHostChannel::WebHostChannel(int socket) : _socket(socket) {}

std::size_t WebHostChannel::mappedBytes()
{
    return s_mappedBytes;
}

WebHostChannel::~WebHostChannel()
{
    for (Files& waiting : _files)
        for (int file : waiting.files)
            ::close(file);
    for (Block& block : _blocks)
        unmap(block);
    ::close(_socket);
}

// Adds an empty block at the back, where send() writes next. Only a large block is charged here,
// in full; a chunk is charged by send() as its pages are written.
bool WebHostChannel::map(std::size_t size, bool packed)
{
    const std::size_t mapped = pageRounded(size);
    if (!packed && _largeMemory + mapped > kMaxWaitingLargeBytes)
        return false;
    // A mapping of its own, so that it goes back to the system when it is
    // let go, whatever the allocator keeps of freed heap.
    void* bytes = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED)
        return false;
    s_mappedBytes += mapped;
    if (!packed)
        _largeMemory += mapped;
    Block block;
    block.bytes = static_cast<std::uint8_t*>(bytes);
    block.size = mapped;
    block.packed = packed;
    _blocks.push_back(block);
    return true;
}

// Gives back just what the block was charged. The cleared pointer makes a second call do nothing.
void WebHostChannel::unmap(Block& block)
{
    if (!block.bytes)
        return;
    ::munmap(block.bytes, block.size);
    s_mappedBytes -= block.size;
    if (block.packed)
        _packedMemory -= block.touched;
    else
        _largeMemory -= block.size;
    block.bytes = nullptr;
}

bool WebHostChannel::send(const WebHostMessage& message, const std::vector<int>& files)
{
    const std::size_t size = WebHostProtocol::encodedSize(message);
    const bool packed = size <= kMaxPackedMessageBytes;
    // Blocks are sent front to back, so only the last may take more: a small message after a large
    // one gets a new chunk, which keeps the order.
    const bool room =
        packed && !_blocks.empty() && _blocks.back().packed && _blocks.back().size - _blocks.back().used >= size;
    if (packed) {
        // The pages the message writes that its chunk has not written yet.
        const std::size_t from = room ? _blocks.back().used : 0;
        const std::size_t touched = room ? _blocks.back().touched : 0;
        // Only new pages are charged: with 4096-byte pages, a chunk used to 4000 and touched to
        // 4096 costs 4096 more for a message of 200. The maximum keeps the unsigned difference
        // from wrapping when a reused chunk has touched more than it now uses.
        if (_packedMemory + std::max(touched, pageRounded(from + size)) - touched > kMaxWaitingBytes)
            return false;
    }
    if (!room && !map(packed ? kChunkBytes : size, packed))
        return false;
    Block& into = _blocks.back();
    WebHostProtocol::encodeInto(message, into.bytes + into.used);
    into.used += size;
    if (packed && pageRounded(into.used) > into.touched) {
        _packedMemory += pageRounded(into.used) - into.touched;
        into.touched = pageRounded(into.used);
    }
    if (!files.empty()) {
        Files waiting;
        // Taken before the total grows, so it is the position of this message's first byte.
        waiting.at = _queuedTotal;
        for (int file : files) {
            const int copy = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
            if (copy >= 0)
                waiting.files.push_back(copy);
        }
        _files.push_back(std::move(waiting));
    }
    // The clock restarts when the queue was empty, so a quiet time before this message does not
    // count as the socket taking nothing.
    if (queuedBytes() == 0)
        _lastWritten = Clock::now();
    _queuedTotal += size;
    flush();
    return true;
}

bool WebHostChannel::flush()
{
    while (!_blocks.empty() && !_failed) {
        Block& front = _blocks.front();
        if (front.sent == front.used) {
            if (!dropSentBlock())
                break;
            continue;
        }
        const Files* with = nullptr;
        const std::size_t length = nextWriteLength(front, with);
        const Written written = writeOnce(front, length, with);
        if (written == Written::Full)
            return true;
        if (written == Written::Failed)
            _failed = true;
    }
    return !_failed;
}

bool WebHostChannel::dropSentBlock()
{
    Block& front = _blocks.front();
    if (_blocks.size() == 1 && front.packed) {
        // Kept for the next messages.
        front.used = 0;
        // The touched count stays, because those pages still hold memory; the next messages write
        // over them without a new charge.
        front.sent = 0;
        return false;
    }
    unmap(front);
    _blocks.pop_front();
    return true;
}

std::size_t WebHostChannel::nextWriteLength(const Block& front, const Files*& with) const
{
    // The files go with their message's first byte: a write starts there
    // with them, or ends before it.
    std::size_t length = front.used - front.sent;
    // Entries lie in order of position. With 100 bytes sent and files at 100 and 300, the first
    // entry goes with this write and the second cuts it to 200 bytes.
    for (const Files& waiting : _files) {
        if (waiting.at == _sentTotal) {
            with = &waiting;
            continue;
        }
        length = std::min<std::size_t>(length, static_cast<std::size_t>(waiting.at - _sentTotal));
        break;
    }
    return length;
}

WebHostChannel::Written WebHostChannel::writeOnce(Block& front, std::size_t length, const Files* with)
{
    iovec io{front.bytes + front.sent, length};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * WebHostProtocol::kMaxBuffers)];
    if (with && !with->files.empty() && with->files.size() <= WebHostProtocol::kMaxBuffers) {
        const std::size_t size = sizeof(int) * with->files.size();
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE(size);
        cmsghdr* c = CMSG_FIRSTHDR(&header);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(size);
        std::memcpy(CMSG_DATA(c), with->files.data(), size);
    }
    const ssize_t sent = ::sendmsg(_socket, &header, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return Written::Full;
    // Nothing was counted, so flush() tries again with the same bytes and files.
    if (sent < 0 && errno == EINTR)
        return Written::Some;
    if (sent <= 0)
        return Written::Failed;
    _lastWritten = Clock::now();
    // The files went with the first byte, even if the socket took only part of the message, so the
    // rest must go without them.
    if (with) {
        for (int file : with->files)
            ::close(file);
        _files.pop_front();
    }
    front.sent += static_cast<std::size_t>(sent);
    _sentTotal += static_cast<std::uint64_t>(sent);
    return Written::Some;
}

WebHostChannel::Read WebHostChannel::read(WebHostMessage& message, std::size_t& byteBudget, std::string& why)
{
    while (byteBudget > 0) {
        if (_reader.broken()) {
            why = _reader.why();
            return Read::Broken;
        }
        if (_reader.take(message))
            return Read::Message;
        // Never 0 here, as the reader is neither broken nor holding a message; a read of 0 bytes
        // would look like the host closing its end.
        const std::size_t want = std::min(_reader.want(), byteBudget);
        // No control buffer: a file the host might send is never taken.
        const ssize_t got = ::recv(_socket, _reader.space(), want, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Read::Nothing;
        if (got <= 0)
            return Read::Closed;
        byteBudget -= static_cast<std::size_t>(got);
        if (!_reader.filled(static_cast<std::size_t>(got))) {
            why = _reader.why();
            return Read::Broken;
        }
    }
    // The budget may run out on the very byte that completes a message.
    if (_reader.take(message))
        return Read::Message;
    return Read::Nothing;
}

} // namespace e2d

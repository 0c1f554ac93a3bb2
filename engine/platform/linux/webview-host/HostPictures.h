#pragma once
// The page's pictures on their way to the game. The engine's off-screen
// backend hands each frame over as a shared-memory buffer; it is copied
// into one of the game's picture buffers (shared-memory files the game made,
// sealed against resizing, and sent with a Buffers message) that the game
// does not hold, and the game is told (Picture: the buffer, a sequence
// number, the size). The game hands a buffer back (Release) once a newer
// picture came. When every buffer is held the newest frame waits here, and
// the engine is not asked for the next one until it has gone: a game that
// is slow to take pictures only makes them late.
//
// A frame larger than the buffers (one from before a resize) is cut to
// them; frames past WebHostProtocol::kMaxPictureSide are dropped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct wpe_view_backend;
struct wpe_view_backend_exportable_fdo;
struct wpe_fdo_shm_exported_buffer;
typedef struct _WebKitWebViewBackend WebKitWebViewBackend;

namespace e2d {

class HostChannel;

class HostPictures {
public:
    // `onFrame` hears of each frame the page's web process sends.
    HostPictures(HostChannel& channel, std::function<void()> onFrame);
    ~HostPictures();
    HostPictures(const HostPictures&) = delete;
    HostPictures& operator=(const HostPictures&) = delete;

    // The engine's backend for a view of `width` x `height` points; the
    // engine owns it and lets it go with the view.
    WebKitWebViewBackend* makeBackend(int width, int height);
    wpe_view_backend* backend() const { return _backend; }

    // The game's buffers of a new generation (`files` taken over); false
    // (with the files closed) when they do not fit what the message says.
    bool setBuffers(std::uint64_t generation, std::size_t width, std::size_t height, const std::vector<int>& files);
    // The game is done with a picture of a generation (older ones are gone).
    void release(std::uint64_t generation, std::uint64_t index);

private:
    struct Buffer {
        std::uint8_t* pixels = nullptr;
        std::size_t bytes = 0;
        bool held = false;
    };
    struct Sink;

    void frameArrived(wpe_fdo_shm_exported_buffer* frame);
    // Copies rows of B, G, R, A into `to` (width x height of the buffers),
    // as much of them as fits; the size copied in `width`, `height`.
    void copyFrame(const std::uint8_t* from, int width, int height, int stride, bool hasAlpha, std::uint8_t* to,
                   int& copiedWidth, int& copiedHeight) const;
    Buffer* freeBuffer();
    // Copies a frame into `buffer`, which the game then holds, and tells it.
    void sendPicture(const std::uint8_t* from, int width, int height, int stride, bool hasAlpha, Buffer& buffer);
    // Sends the waiting frame when a buffer is free, and lets the engine
    // make the next one.
    void sendWaiting();
    void unmapBuffers();

    HostChannel& _channel;
    std::function<void()> _onFrame;
    Sink* _sink = nullptr;
    wpe_view_backend* _backend = nullptr;
    std::uint64_t _generation = 0;
    std::size_t _width = 0;
    std::size_t _height = 0;
    std::vector<Buffer> _buffers;
    std::uint64_t _sequence = 0;
    // The newest frame while every buffer is held (rows of B, G, R, A), and
    // the engine waiting for our word before it makes the next.
    std::vector<std::uint8_t> _waiting;
    int _waitingWidth = 0;
    int _waitingHeight = 0;
    bool _waitingHasAlpha = true;
    bool _frameWaits = false;
    bool _engineWaits = false;
};

} // namespace e2d

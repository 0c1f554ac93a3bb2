/*
 * Takes each frame the web engine exports in shared memory, copies it into a buffer shared with
 * the game and announces it over the channel. A buffer stays held from its announcement until the
 * game releases it by generation and index. When none is free, the newest frame is kept in a
 * private copy and the engine is not told its frame is complete, which holds it back until a
 * release or a new set of buffers lets that copy go out. The link to the engine is a heap object
 * that may outlive the pictures, so each side clears its pointer to the other when it goes first.
 */
#include "platform/linux/webview-host/HostPictures.h"

#include "platform/linux/webview-host/HostChannel.h"
#include "platform/linux/webview/WebHostProtocol.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace e2d {

// What the engine's frame callback reaches; outlives the pictures when the
// engine still holds its backend, and then only hands frames back.
struct HostPictures::Sink {
    // Null once the pictures are destroyed; both callbacks test it before reaching them.
    HostPictures* owner = nullptr;
    wpe_view_backend_exportable_fdo* exportable = nullptr;

    static void onFrame(void* data, wpe_fdo_shm_exported_buffer* buffer)
    {
        auto* sink = static_cast<Sink*>(data);
        if (sink->owner) {
            sink->owner->frameArrived(buffer);
            return;
        }
        // Both calls are still owed with no one left to show the frame: one returns the buffer,
        // the other lets the engine go on drawing.
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(sink->exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
    }

    // The engine lets the backend go with its view.
    static void onBackendGone(gpointer data)
    {
        auto* sink = static_cast<Sink*>(data);
        if (sink->owner) {
            // Cleared before the sink is deleted, or the destructor of the pictures would write
            // through a dangling pointer.
            sink->owner->_sink = nullptr;
            sink->owner->_backend = nullptr;
        }
        wpe_view_backend_exportable_fdo_destroy(sink->exportable);
        delete sink;
    }
};

HostPictures::HostPictures(HostChannel& channel, std::function<void()> onFrame)
    : _channel(channel), _onFrame(std::move(onFrame))
{
}

HostPictures::~HostPictures()
{
    // The sink is only detached, not deleted: the engine's backend still uses it, and
    // onBackendGone frees it.
    if (_sink)
        _sink->owner = nullptr;
    unmapBuffers();
}

WebKitWebViewBackend* HostPictures::makeBackend(int width, int height)
{
    // Static because the callbacks come long after this call returns. Only the slot for
    // shared-memory buffers is filled, so frames arrive as pixels the CPU can read.
    static const wpe_view_backend_exportable_fdo_client kClient = {nullptr, nullptr, &Sink::onFrame, nullptr, nullptr};
    _sink = new Sink();
    _sink->owner = this;
    _sink->exportable = wpe_view_backend_exportable_fdo_create(&kClient, _sink, static_cast<std::uint32_t>(width),
                                                               static_cast<std::uint32_t>(height));
    _backend = wpe_view_backend_exportable_fdo_get_view_backend(_sink->exportable);
    return webkit_web_view_backend_new(_backend, &Sink::onBackendGone, _sink);
}

void HostPictures::unmapBuffers()
{
    for (Buffer& buffer : _buffers)
        if (buffer.pixels)
            ::munmap(buffer.pixels, buffer.bytes);
    _buffers.clear();
}

// Replaces the whole set of buffers and takes ownership of the descriptors: each is closed here,
// on failure too, since a mapping outlives its descriptor. One bad file rejects the set, leaving
// no buffers and a size of 0 x 0, so later frames wait for the next set.
bool HostPictures::setBuffers(std::uint64_t generation, std::size_t width, std::size_t height,
                              const std::vector<int>& files)
{
    unmapBuffers();
    // Taken over even when the set is then rejected, so a late release meant for the former set no
    // longer matches.
    _generation = generation;
    _width = 0;
    _height = 0;
    bool fits = width >= 1 && height >= 1 && width <= WebHostProtocol::kMaxPictureSide &&
                height <= WebHostProtocol::kMaxPictureSide && !files.empty() &&
                files.size() <= WebHostProtocol::kMaxBuffers;
    // Four bytes a pixel: 800 x 600 needs 1,920,000 bytes. Sides out of range may make this wrap,
    // but it is used only while `fits` holds.
    const std::size_t bytes = width * height * 4;
    for (int file : files) {
        struct stat status {};
        void* mapped = MAP_FAILED;
        // The file's size is checked first because touching a mapped page beyond the end of its
        // file raises SIGBUS.
        if (fits && ::fstat(file, &status) == 0 && static_cast<std::size_t>(status.st_size) >= bytes)
            mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        ::close(file);
        if (mapped == MAP_FAILED) {
            fits = false;
            continue;
        }
        _buffers.push_back(Buffer{static_cast<std::uint8_t*>(mapped), bytes, false});
    }
    if (!fits) {
        unmapBuffers();
        return false;
    }
    _width = width;
    _height = height;
    // A frame that came while there was no free buffer can go out now, clipped to the new size.
    sendWaiting();
    return true;
}

void HostPictures::release(std::uint64_t generation, std::uint64_t index)
{
    // An index means something only within its own generation: index 0 of a former set would
    // otherwise free a buffer the game may still be reading.
    if (generation != _generation || index >= _buffers.size())
        return;
    _buffers[index].held = false;
    sendWaiting();
}

// Copies the top left part common to the frame and the buffer, without scaling; the rest of the
// buffer keeps its old bytes. A frame 1000 wide put in a buffer 800 wide gives 3200 bytes a row,
// read at the frame's stride and written at the buffer's own.
void HostPictures::copyFrame(const std::uint8_t* from, int width, int height, int stride, bool hasAlpha,
                             std::uint8_t* to, int& copiedWidth, int& copiedHeight) const
{
    copiedWidth = std::min(width, static_cast<int>(_width));
    copiedHeight = std::min(height, static_cast<int>(_height));
    const std::size_t rowBytes = static_cast<std::size_t>(copiedWidth) * 4;
    for (int row = 0; row < copiedHeight; ++row) {
        std::uint8_t* line = to + static_cast<std::size_t>(row) * _width * 4;
        std::memcpy(line, from + static_cast<std::size_t>(row) * stride, rowBytes);
        // The fourth byte of an XRGB pixel is undefined, so it is made opaque for a reader that
        // takes it as alpha.
        if (!hasAlpha)
            for (std::size_t i = 3; i < rowBytes; i += 4)
                line[i] = 255;
    }
}

void HostPictures::frameArrived(wpe_fdo_shm_exported_buffer* frame)
{
    wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(frame);
    const std::uint32_t format = shm ? wl_shm_buffer_get_format(shm) : 0;
    const int width = shm ? wl_shm_buffer_get_width(shm) : 0;
    const int height = shm ? wl_shm_buffer_get_height(shm) : 0;
    const int stride = shm ? wl_shm_buffer_get_stride(shm) : 0;
    const int most = static_cast<int>(WebHostProtocol::kMaxPictureSide);
    bool waits = false;
    // A stride below four bytes a pixel would make the row copies read into the next row and, at
    // the last one, past the end.
    if ((format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888) && width > 0 && height > 0 &&
        width <= most && height <= most && stride >= width * 4) {
        const bool hasAlpha = format == WL_SHM_FORMAT_ARGB8888;
        // Wayland guards reads between begin and end against a client that shrinks its memory
        // pool, so the pixels are copied before the access ends.
        wl_shm_buffer_begin_access(shm);
        const auto* pixels = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
        if (Buffer* free = freeBuffer()) {
            // A newer frame than one waiting: that one is never shown.
            _frameWaits = false;
            sendPicture(pixels, width, height, stride, hasAlpha, *free);
        } else {
            // Kept as it is until the game hands a buffer back.
            _waiting.resize(static_cast<std::size_t>(width) * height * 4);
            for (int row = 0; row < height; ++row)
                std::memcpy(&_waiting[static_cast<std::size_t>(row) * width * 4],
                            pixels + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(width) * 4);
            _waitingWidth = width;
            _waitingHeight = height;
            _waitingHasAlpha = hasAlpha;
            _frameWaits = true;
            waits = true;
        }
        wl_shm_buffer_end_access(shm);
    } else {
        _channel.log("WebViewLinux: page frame of %d x %d (format %u, stride %d) not shown", width, height, format,
                     stride);
    }
    // The pixels have been copied or refused by now, so the buffer goes back at once, even when
    // the frame itself waits.
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(_sink->exportable, frame);
    if (_onFrame)
        _onFrame();
    // Withholding the completion is what paces the engine to the game; sendWaiting gives it later.
    // A frame that was refused is completed here, so the engine does not stall on it.
    if (waits)
        _engineWaits = true;
    else
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(_sink->exportable);
}

HostPictures::Buffer* HostPictures::freeBuffer()
{
    for (Buffer& buffer : _buffers)
        if (!buffer.held)
            return &buffer;
    return nullptr;
}

// `buffer` must be an element of _buffers, as its index is worked out from its address. The pixels
// are written and the buffer marked held before the message tells the game to read it.
void HostPictures::sendPicture(const std::uint8_t* from, int width, int height, int stride, bool hasAlpha,
                               Buffer& buffer)
{
    int copiedWidth = 0, copiedHeight = 0;
    copyFrame(from, width, height, stride, hasAlpha, buffer.pixels, copiedWidth, copiedHeight);
    buffer.held = true;
    WebHostMessage picture;
    picture.kind = WebHostKind::Picture;
    picture.u = {_generation, static_cast<std::uint64_t>(&buffer - _buffers.data()), ++_sequence,
                 static_cast<std::uint64_t>(copiedWidth), static_cast<std::uint64_t>(copiedHeight)};
    _channel.send(picture);
}

void HostPictures::sendWaiting()
{
    // Null both when no frame waits and when every buffer is held, so callers need not check
    // either.
    Buffer* free = _frameWaits ? freeBuffer() : nullptr;
    if (!free)
        return;
    _frameWaits = false;
    // The kept copy has its rows packed without padding, hence a stride of exactly four bytes a
    // pixel.
    sendPicture(_waiting.data(), _waitingWidth, _waitingHeight, _waitingWidth * 4, _waitingHasAlpha, *free);
    if (_engineWaits && _sink && _sink->owner) {
        _engineWaits = false;
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(_sink->exportable);
    }
}

} // namespace e2d

/*
 * Makes the shared memory a host draws into and tracks which buffer holds the newest picture.
 * make() builds a generation of buffers, files() gives out their descriptors, accept() checks a
 * reported picture and lists buffers to hand back, and newest() returns the one kept. At most two
 * generations are held between calls. The calls share state without a lock, so they must not
 * overlap.
 */
#include "platform/linux/webview/WebPictureRing.h"

#include "platform/linux/webview/WebHostProtocol.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e2d {

// Also cleans up a generation make() gave up on halfway, since each list holds only what was
// really opened or mapped.
WebPictureRing::Generation::~Generation()
{
    for (const std::uint8_t* mapping : mappings)
        ::munmap(const_cast<std::uint8_t*>(mapping), bytes);
    for (int file : files)
        ::close(file);
}

WebPictureRing::~WebPictureRing() = default;

bool WebPictureRing::make(int width, int height, std::string& why)
{
    const int most = static_cast<int>(WebHostProtocol::kMaxPictureSide);
    if (width < 1 || height < 1 || width > most || height > most) {
        why = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    auto generation = std::make_unique<Generation>();
    generation->number = _generation + 1;
    generation->width = width;
    generation->height = height;
    // At most 8192 * 8192 * 4 bytes, 256 MiB a buffer.
    generation->bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    for (std::size_t i = 0; i < kBuffers; ++i) {
        const int file = ::memfd_create("e2d-web-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (file < 0) {
            why = std::string("no shared memory: ") + std::strerror(errno);
            return false;
        }
        generation->files.push_back(file);
        // Sealed at its size: the host may write the pixels, nothing more.
        void* mapped = MAP_FAILED;
        // The size is set before the seals, which would refuse it afterwards.
        if (::ftruncate(file, static_cast<off_t>(generation->bytes)) == 0 &&
            ::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0)
            mapped = ::mmap(nullptr, generation->bytes, PROT_READ, MAP_SHARED, file, 0);
        if (mapped == MAP_FAILED) {
            why = std::string("no shared memory: ") + std::strerror(errno);
            return false;
        }
        generation->mappings.push_back(static_cast<const std::uint8_t*>(mapped));
    }
    // Reached only when every buffer exists: a failed make() leaves the number and the old buffers
    // as they were.
    _generation = generation->number;
    // The newest picture stays until the new buffers have one.
    if (_holding && _current && _heldGeneration == _current->number)
        _previous = std::move(_current);
    else if (!(_holding && _previous && _heldGeneration == _previous->number))
        _previous.reset();
    _current = std::move(generation);
    return true;
}

// The ring still owns these descriptors and closes them with their generation.
std::vector<int> WebPictureRing::files() const
{
    return _current ? _current->files : std::vector<int>();
}

bool WebPictureRing::accept(std::uint64_t generation, std::uint64_t index, std::uint64_t sequence, std::uint64_t width,
                            std::uint64_t height, std::vector<Release>& releases, std::string& why)
{
    Generation* in = _current && generation == _current->number     ? _current.get()
                     : _previous && generation == _previous->number ? _previous.get()
                                                                    : nullptr;
    if (!in) {
        if (generation > _generation) {
            why = "a picture in buffers never made (generation " + std::to_string(generation) + ")";
            return false;
        }
        // The host drew it before it heard of the new buffers.
        return true;
    }
    // Checked as 64-bit values, so the casts to int below cannot cut a huge size down to a
    // plausible one.
    if (index >= in->mappings.size() || width < 1 || height < 1 || width > static_cast<std::uint64_t>(in->width) ||
        height > static_cast<std::uint64_t>(in->height)) {
        why = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " in buffer " +
              std::to_string(index) + " of " + std::to_string(in->mappings.size()) + " of " +
              std::to_string(in->width) + " x " + std::to_string(in->height);
        return false;
    }
    if (_holding && sequence <= _held.sequence) {
        // Older than the one shown: straight back.
        releases.push_back(Release{generation, index});
        return true;
    }
    // A held buffer of the previous generation is not listed: that generation goes whole once the
    // current one has a picture.
    if (_holding && _current && _heldGeneration == _current->number)
        releases.push_back(Release{_heldGeneration, _heldIndex});
    _holding = true;
    _heldGeneration = generation;
    _heldIndex = index;
    _held.pixels = in->mappings[index];
    _held.width = static_cast<int>(width);
    _held.height = static_cast<int>(height);
    // Rows are spaced by the buffer's width, not the picture's: 100 pixels in a 128-wide buffer
    // still step 512 bytes.
    _held.stride = static_cast<std::size_t>(in->width) * 4;
    _held.sequence = sequence;
    if (in == _current.get())
        _previous.reset();
    return true;
}

// The pixels point into the mapping, so use them before the next accept() or clear().
WebPictureRing::Picture WebPictureRing::newest() const
{
    return _holding ? _held : Picture();
}

// _generation keeps counting, so a late picture of an old generation is dropped. With nothing
// held, any sequence number is accepted next.
void WebPictureRing::clear()
{
    _current.reset();
    _previous.reset();
    _holding = false;
    _held = Picture();
}

} // namespace e2d

#pragma once
// The page's pictures, shared with the web view's host: a small ring of
// buffers the game makes (shared-memory files sealed against resizing, so
// the host can neither shrink one under the game's reading nor grow it),
// maps to read and hands to the host to draw into. The host tells which
// buffer holds a new picture (its generation, index, sequence number and
// size); the ring keeps the newest one and gives the others back. A new
// frame size makes a new generation; the newest picture of the one before
// stays readable until the new one has a picture. What the game holds is
// bounded by the buffers it made, whatever the host says.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

class WebPictureRing {
public:
    static constexpr std::size_t kBuffers = 3;

    struct Picture {
        const std::uint8_t* pixels = nullptr; // rows of B, G, R, A (premultiplied), top first
        int width = 0;
        int height = 0;
        std::size_t stride = 0;
        std::uint64_t sequence = 0;
    };
    // A buffer the host may draw into again.
    struct Release {
        std::uint64_t generation = 0;
        std::uint64_t index = 0;
    };

    WebPictureRing() = default;
    ~WebPictureRing();
    WebPictureRing(const WebPictureRing&) = delete;
    WebPictureRing& operator=(const WebPictureRing&) = delete;

    // A new generation of kBuffers buffers of `width` x `height` pixels;
    // false, with why, when they cannot be made.
    bool make(int width, int height, std::string& why);
    std::uint64_t generation() const { return _generation; }
    int width() const { return _current ? _current->width : 0; }
    int height() const { return _current ? _current->height : 0; }
    // The files of the current generation, for the host.
    std::vector<int> files() const;

    // A picture the host put in a buffer. False, with why, when no such
    // buffer was made or the size does not fit it; a picture of a
    // generation already let go is dropped. Buffers to give back go to
    // `releases`.
    bool accept(std::uint64_t generation, std::uint64_t index, std::uint64_t sequence, std::uint64_t width,
                std::uint64_t height, std::vector<Release>& releases, std::string& why);
    // The newest picture (null pixels before the first).
    Picture newest() const;
    // Lets every buffer and picture go (a host that ended).
    void clear();

private:
    struct Generation {
        std::uint64_t number = 0;
        int width = 0;
        int height = 0;
        std::size_t bytes = 0;
        std::vector<int> files;
        std::vector<const std::uint8_t*> mappings;
        ~Generation();
    };

    std::uint64_t _generation = 0;
    std::unique_ptr<Generation> _current;
    // Kept while the newest picture is one of its buffers.
    std::unique_ptr<Generation> _previous;
    bool _holding = false;
    std::uint64_t _heldGeneration = 0;
    std::uint64_t _heldIndex = 0;
    Picture _held;
};

} // namespace e2d

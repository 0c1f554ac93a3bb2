#pragma once
// Growable byte buffer for the socket's read and write buffers. The socket
// never commits more than the free room, so in practice it keeps its size.

#include <cstddef>
#include <cstdint>

namespace e2d {

class KBuffer {
public:
    explicit KBuffer(size_t capacity);
    ~KBuffer();
    KBuffer(const KBuffer&) = delete;
    KBuffer& operator=(const KBuffer&) = delete;

    void reserve(size_t n);
    // The caller has already written n bytes after the content.
    void commit(size_t n);
    // Drops n bytes from the front.
    void consume(size_t n);

    uint8_t* data() { return _data; }
    uint8_t* end() { return _data + _size; }
    size_t size() const { return _size; }
    size_t capacity() const { return _capacity; }
    size_t room() const { return _capacity - _size; }

private:
    uint8_t* _data;
    size_t _size = 0;
    size_t _capacity;
};

} // namespace e2d

#pragma once
// Growable byte buffer for the socket's read and write buffers. The socket
// never commits more than the free room, so in practice it keeps its size.

#include <cstddef>
#include <cstdint>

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

    uint8_t* data() { return data_; }
    uint8_t* end() { return data_ + size_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    size_t room() const { return capacity_ - size_; }

private:
    uint8_t* data_;
    size_t size_ = 0;
    size_t capacity_;
};

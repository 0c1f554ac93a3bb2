#pragma once
// A growing byte buffer with the wire format's primitives. A nested message's
// length is not known before its fields are written: beginLength() leaves one
// byte for it and endLength() widens the gap when the body turned out longer
// than 127 bytes, which for the game's small records is rare.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

class WireWriter {
public:
    WireWriter() = default;
    ~WireWriter() { std::free(data_); }
    WireWriter(const WireWriter&) = delete;
    WireWriter& operator=(const WireWriter&) = delete;

    void clear() { size_ = 0; }
    // Drops what was written after the mark (a size() taken earlier).
    void truncate(size_t mark) { size_ = mark < size_ ? mark : size_; }
    const char* data() const { return reinterpret_cast<const char*>(data_); }
    size_t size() const { return size_; }

    void writeVarint(uint64_t v)
    {
        reserve(10);
        uint8_t* p = data_ + size_;
        while (v >= 0x80) {
            *p++ = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        *p++ = static_cast<uint8_t>(v);
        size_ = static_cast<size_t>(p - data_);
    }
    void writeTag(uint32_t number, uint32_t wireType) { writeVarint((uint64_t(number) << 3) | wireType); }
    void writeFixed32(uint32_t v)
    {
        reserve(4);
        std::memcpy(data_ + size_, &v, 4); // the wire is little-endian, as is every target
        size_ += 4;
    }
    void writeFixed64(uint64_t v)
    {
        reserve(8);
        std::memcpy(data_ + size_, &v, 8);
        size_ += 8;
    }
    void writeBytes(const void* bytes, size_t n)
    {
        writeVarint(n);
        reserve(n);
        std::memcpy(data_ + size_, bytes, n);
        size_ += n;
    }

    // Returns the mark to hand to endLength() once the body is written.
    size_t beginLength()
    {
        reserve(1);
        ++size_;
        return size_;
    }
    void endLength(size_t mark)
    {
        const size_t length = size_ - mark;
        if (length < 0x80) {
            data_[mark - 1] = static_cast<uint8_t>(length);
            return;
        }
        size_t extra = 0;
        for (size_t v = length >> 7; v != 0; v >>= 7)
            ++extra;
        reserve(extra);
        std::memmove(data_ + mark + extra, data_ + mark, length);
        size_ += extra;
        size_t at = mark - 1;
        size_t v = length;
        while (v >= 0x80) {
            data_[at++] = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        data_[at] = static_cast<uint8_t>(v);
    }

    static uint32_t zigZag32(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
    static uint64_t zigZag64(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }

private:
    void reserve(size_t n)
    {
        if (capacity_ - size_ < n)
            grow(n);
    }
    // Out of line: the common case above stays small enough to inline.
    __attribute__((noinline)) void grow(size_t n)
    {
        size_t grown = capacity_ < 256 ? 256 : capacity_ * 2;
        while (grown - size_ < n)
            grown *= 2;
        void* moved = std::realloc(data_, grown);
        if (moved == nullptr)
            throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(moved);
        capacity_ = grown;
    }

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

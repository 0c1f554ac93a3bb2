#pragma once
// A growing byte buffer with the wire format's primitives. A nested message's
// length is not known before its fields are written: beginLength() leaves one
// byte for it and endLength() widens the gap when the body turned out longer
// than 127 bytes, which for the game's small records is rare.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace e2d {

class WireWriter {
public:
    WireWriter() = default;
    ~WireWriter() { std::free(_data); }
    WireWriter(const WireWriter&) = delete;
    WireWriter& operator=(const WireWriter&) = delete;

    void clear() { _size = 0; }
    // Drops what was written after the mark (a size() taken earlier).
    void truncate(size_t mark) { _size = mark < _size ? mark : _size; }
    const char* data() const { return reinterpret_cast<const char*>(_data); }
    size_t size() const { return _size; }

    void writeVarint(uint64_t v)
    {
        reserve(10);
        uint8_t* p = _data + _size;
        while (v >= 0x80) {
            *p++ = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        *p++ = static_cast<uint8_t>(v);
        _size = static_cast<size_t>(p - _data);
    }
    void writeTag(uint32_t number, uint32_t wireType) { writeVarint((uint64_t(number) << 3) | wireType); }
    void writeFixed32(uint32_t v)
    {
        reserve(4);
        std::memcpy(_data + _size, &v, 4); // the wire is little-endian, as is every target
        _size += 4;
    }
    void writeFixed64(uint64_t v)
    {
        reserve(8);
        std::memcpy(_data + _size, &v, 8);
        _size += 8;
    }
    void writeBytes(const void* bytes, size_t n)
    {
        writeVarint(n);
        reserve(n);
        std::memcpy(_data + _size, bytes, n);
        _size += n;
    }

    // Returns the mark to hand to endLength() once the body is written.
    size_t beginLength()
    {
        reserve(1);
        ++_size;
        return _size;
    }
    void endLength(size_t mark)
    {
        const size_t length = _size - mark;
        if (length < 0x80) {
            _data[mark - 1] = static_cast<uint8_t>(length);
            return;
        }
        size_t extra = 0;
        for (size_t v = length >> 7; v != 0; v >>= 7)
            ++extra;
        reserve(extra);
        std::memmove(_data + mark + extra, _data + mark, length);
        _size += extra;
        size_t at = mark - 1;
        size_t v = length;
        while (v >= 0x80) {
            _data[at++] = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        _data[at] = static_cast<uint8_t>(v);
    }

    static uint32_t zigZag32(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
    static uint64_t zigZag64(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }

private:
    void reserve(size_t n)
    {
        if (_capacity - _size < n)
            grow(n);
    }
    // Out of line: the common case above stays small enough to inline.
    __attribute__((noinline)) void grow(size_t n)
    {
        size_t grown = _capacity < 256 ? 256 : _capacity * 2;
        while (grown - _size < n)
            grown *= 2;
        void* moved = std::realloc(_data, grown);
        if (moved == nullptr)
            throw std::bad_alloc();
        _data = static_cast<uint8_t*>(moved);
        _capacity = grown;
    }

    uint8_t* _data = nullptr;
    size_t _size = 0;
    size_t _capacity = 0;
};

} // namespace e2d

/*
 * Keeps the content at the front of one heap block, which grows by doubling.
 */
#include "connection/KBuffer.h"

#include <cstring>

namespace e2d {

KBuffer::KBuffer(size_t capacity) : _data(new uint8_t[capacity > 0 ? capacity : 1]), _capacity(capacity) {}

KBuffer::~KBuffer()
{
    delete[] _data;
}

void KBuffer::reserve(size_t n)
{
    if (_capacity >= n) {
        return;
    }
    size_t c = _capacity > 0 ? _capacity : 1;
    // With capacity 100 and n = 350 this goes to 200, then 400.
    while (c < n) {
        c *= 2;
    }
    auto* bigger = new uint8_t[c];
    std::memcpy(bigger, _data, _size);
    delete[] _data;
    _data = bigger;
    _capacity = c;
}

void KBuffer::commit(size_t n)
{
    if (n == 0) {
        return;
    }
    reserve(_size + n);
    _size += n;
}

void KBuffer::consume(size_t n)
{
    if (_size > n) {
        // The ranges can overlap, hence memmove; consuming the whole size or more just empties the
        // buffer.
        std::memmove(_data, _data + n, _size - n);
        _size -= n;
    } else {
        _size = 0;
    }
}

} // namespace e2d

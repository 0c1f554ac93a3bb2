#include "connection/KBuffer.h"

#include <cstring>

KBuffer::KBuffer(size_t capacity) : data_(new uint8_t[capacity > 0 ? capacity : 1]), capacity_(capacity) {}

KBuffer::~KBuffer()
{
    delete[] data_;
}

void KBuffer::reserve(size_t n)
{
    if (capacity_ >= n) {
        return;
    }
    size_t c = capacity_ > 0 ? capacity_ : 1;
    while (c < n) {
        c *= 2;
    }
    auto* bigger = new uint8_t[c];
    std::memcpy(bigger, data_, size_);
    delete[] data_;
    data_ = bigger;
    capacity_ = c;
}

void KBuffer::commit(size_t n)
{
    if (n == 0) {
        return;
    }
    reserve(size_ + n);
    size_ += n;
}

void KBuffer::consume(size_t n)
{
    if (size_ > n) {
        std::memmove(data_, data_ + n, size_ - n);
        size_ -= n;
    } else {
        size_ = 0;
    }
}

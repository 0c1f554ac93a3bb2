/*
 * Implements a buffer with a single owner on top of malloc and free. Copying duplicates the bytes,
 * while moving, fastSet and takeBuffer pass the pointer along without touching them. Pointer and
 * size change together, so that a null pointer goes with size 0.
 */
#include "base/Data.h"

#include "base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace e2d {

const Data Data::Null;

Data::Data(const Data& other)
{
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0))
{
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    if (this != &other)
        copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    // Without this check a self-move would free the buffer and then adopt null.
    if (this != &other) {
        clear();
        _bytes = std::exchange(other._bytes, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, std::int64_t size)
{
    // Copy before freeing: bytes may point into this very buffer.
    unsigned char* buffer = nullptr;
    // A refused or failed copy leaves buffer null, and the clear below still runs, so the old
    // contents are gone and the object ends up null.
    if (size > 0 && !bytes) {
        log("Data::copy: %lld bytes from a null pointer refused", static_cast<long long>(size));
    } else if (size > 0 && static_cast<std::uint64_t>(size) <= SIZE_MAX) {
        buffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
        if (buffer)
            std::memcpy(buffer, bytes, static_cast<std::size_t>(size));
        else
            log("Data::copy: cannot allocate %lld bytes", static_cast<long long>(size));
    }
    clear();
    if (buffer) {
        _bytes = buffer;
        _size = size;
    }
}

// Passing the pointer already held frees nothing and just changes the size. The pointer must come
// from malloc, because free releases it later.
void Data::fastSet(unsigned char* bytes, std::int64_t size)
{
    // Adopting over a live buffer would leak it.
    if (_bytes != bytes)
        std::free(_bytes);
    _bytes = bytes;
    _size = bytes ? size : 0;
}

void Data::clear()
{
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

bool Data::isNull() const
{
    // The size test matters because fastSet stores a zero or negative size as given beside a live
    // pointer.
    return _bytes == nullptr || _size <= 0;
}

unsigned char* Data::takeBuffer(std::int64_t* size)
{
    if (size)
        *size = _size;
    _size = 0;
    return std::exchange(_bytes, nullptr);
}

} // namespace e2d

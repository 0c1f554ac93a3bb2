/*
 * Keeps bytes in one buffer that is written and read at a single shared position. Fixed-width
 * reads go through readRaw and then byteArrayLoadLE, fixed-width writes through byteArrayStoreLE
 * and then writeRaw, so each direction tests the length and steps the position in one place. The
 * string methods make their own tests. Because the position is shared, a caller that has just
 * written must call setPos(0) before it can read the same bytes back.
 */
#include "connection/MyByteArray.h"

#include "base/Log.h"

#include <cstring>

namespace e2d {

namespace {

// The wire is little-endian; these keep the code right on any host.
template <typename T> T byteArrayLoadLE(const uint8_t* p)
{
    // Copying byte by byte means p needs no alignment. The bytes 34 12 (hex) load as 0x1234 on
    // either kind of host.
    uint8_t tmp[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        tmp[i] = p[sizeof(T) - 1 - i];
#else
        tmp[i] = p[i];
#endif
    }
    // memcpy moves the bit pattern into T, which lets the same template serve float and double
    // without an aliasing cast.
    T v;
    std::memcpy(&v, tmp, sizeof(T));
    return v;
}

// The inverse of byteArrayLoadLE: the value is taken apart in host order, then its lowest byte is
// put first at p, which may be unaligned.
template <typename T> void byteArrayStoreLE(uint8_t* p, T v)
{
    uint8_t tmp[sizeof(T)];
    std::memcpy(tmp, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        p[i] = tmp[sizeof(T) - 1 - i];
#else
        p[i] = tmp[i];
#endif
    }
}

} // namespace

MyByteArray::MyByteArray() : MyByteArray(kDefaultCapacity) {}

// A capacity of 0 still allocates one byte, but _capacity stays 0. The trailing parentheses zero
// the buffer.
MyByteArray::MyByteArray(int capacity) : _data(new uint8_t[capacity > 0 ? capacity : 1]()), _capacity(capacity) {}

MyByteArray::~MyByteArray()
{
    delete[] _data;
}

std::unique_ptr<MyByteArray> MyByteArray::create(int capacity)
{
    // Checked here because the constructor would accept a negative value and keep it as _capacity.
    // The constructor is private, so make_unique could not be used below.
    if (capacity < 0) {
        log("MyByteArray: refused capacity %d: negative", capacity);
        return nullptr;
    }
    return std::unique_ptr<MyByteArray>(new MyByteArray(capacity));
}

std::unique_ptr<MyByteArray> MyByteArray::create(const void* data, size_t len)
{
    if (len == 0 || data == nullptr) {
        return nullptr;
    }
    // _length and _capacity are ints, so a larger size would not survive the casts below.
    if (len > static_cast<size_t>(INT32_MAX)) {
        log("MyByteArray: refused %zu bytes: larger than an array can count", len);
        return nullptr;
    }
    // The capacity is exactly len, so the result is full from the start: it can be read from
    // position 0, but an appended number or string is dropped.
    std::unique_ptr<MyByteArray> a(new MyByteArray(static_cast<int>(len)));
    std::memcpy(a->_data, data, len);
    a->_length = static_cast<int>(len);
    return a;
}

void MyByteArray::setBytes(const void* data, size_t len)
{
    // Cleared before the test, so data that is null or too long leaves an empty array and never
    // the previous packet's bytes.
    _length = 0;
    _position = 0;
    if (data == nullptr || len > static_cast<size_t>(_capacity)) {
        return;
    }
    std::memcpy(_data, data, len);
    _length = static_cast<int>(len);
}

// Only the counters are reset; the old bytes stay in the buffer until they are overwritten.
void MyByteArray::clean()
{
    _length = 0;
    _position = 0;
}

int MyByteArray::getBytesAvailable() const
{
    // _length grows only when a write starts exactly at the end, so a write that starts inside the
    // valid bytes can leave the position beyond it. The difference is then negative and is
    // reported as 0.
    int n = _length - _position;
    return n < 0 ? 0 : n;
}

int MyByteArray::getBytesPos() const
{
    return _position > _length ? _length : _position;
}

// Clamps to the valid bytes instead of refusing: with a length of 10, -3 gives 0 and 25 gives 10,
// the place where writes append.
void MyByteArray::setPos(int pos)
{
    if (pos <= 0) {
        _position = 0;
    } else if (pos >= _length) {
        _position = _length;
    } else {
        _position = pos;
    }
}

// All or nothing: with 3 bytes left, a 4-byte read fails, copies nothing and leaves the position
// alone, so a narrower read can still follow.
bool MyByteArray::readRaw(void* dst, int width)
{
    if (_length - _position < width) {
        return false;
    }
    std::memcpy(dst, _data + _position, static_cast<size_t>(width));
    _position += width;
    return true;
}

void MyByteArray::writeRaw(const void* src, int width)
{
    // Room is measured after the length, even when the write lands inside it.
    if (static_cast<int64_t>(_length) + width > _capacity) {
        return;
    }
    std::memcpy(_data + _position, src, static_cast<size_t>(width));
    // Only a write that starts at the end extends the content. One that starts earlier overwrites
    // bytes, such as a count filled in later through setPos, and leaves the length as it was.
    if (_position == _length) {
        _length += width;
    }
    _position += width;
}

// A failed read returns T(), which looks the same as a stored 0; callers that must tell them apart
// check getBytesAvailable first.
#define E2D_BYTEARRAY_READ(name, T)                                                                                    \
    T MyByteArray::name()                                                                                              \
    {                                                                                                                  \
        uint8_t raw[sizeof(T)];                                                                                        \
        if (!readRaw(raw, sizeof(T))) {                                                                                \
            return T();                                                                                                \
        }                                                                                                              \
        return byteArrayLoadLE<T>(raw);                                                                                \
    }
E2D_BYTEARRAY_READ(readMyBytes, int8_t)
E2D_BYTEARRAY_READ(readUByte, uint8_t)
E2D_BYTEARRAY_READ(readShort, int16_t)
E2D_BYTEARRAY_READ(readUShort, uint16_t)
E2D_BYTEARRAY_READ(readInt, int32_t)
E2D_BYTEARRAY_READ(readUInt, uint32_t)
E2D_BYTEARRAY_READ(readFloat, float)
E2D_BYTEARRAY_READ(readDouble, double)
#undef E2D_BYTEARRAY_READ

#define E2D_BYTEARRAY_WRITE(name, T)                                                                                   \
    void MyByteArray::name(T v)                                                                                        \
    {                                                                                                                  \
        uint8_t raw[sizeof(T)];                                                                                        \
        byteArrayStoreLE<T>(raw, v);                                                                                   \
        writeRaw(raw, sizeof(T));                                                                                      \
    }
E2D_BYTEARRAY_WRITE(writeByte, int8_t)
E2D_BYTEARRAY_WRITE(writeUByte, uint8_t)
E2D_BYTEARRAY_WRITE(writeShort, int16_t)
E2D_BYTEARRAY_WRITE(writeUShort, uint16_t)
E2D_BYTEARRAY_WRITE(writeInt, int32_t)
E2D_BYTEARRAY_WRITE(writeUInt, uint32_t)
E2D_BYTEARRAY_WRITE(writeFloat, float)
E2D_BYTEARRAY_WRITE(writeDouble, double)
#undef E2D_BYTEARRAY_WRITE

std::string MyByteArray::readString()
{
    if (_position >= _length) {
        return std::string();
    }
    const void* zero = std::memchr(_data + _position, 0, static_cast<size_t>(_length - _position));
    // Without a terminator the position stays put, so the remaining bytes can still be read
    // another way. A stored empty string also returns "", but moves the position by one.
    if (zero == nullptr) {
        return std::string();
    }
    const auto* end = static_cast<const uint8_t*>(zero);
    std::string s(reinterpret_cast<const char*>(_data + _position), static_cast<size_t>(end - (_data + _position)));
    // Steps over the terminator as well: reading "ab" from position 0 ends at position 3.
    _position = static_cast<int>(end - _data) + 1;
    return s;
}

std::string MyByteArray::readStringByLen(int len)
{
    // A length beyond the remaining bytes yields "" and consumes nothing; there is no partial
    // result. Zero bytes inside the range are kept in the string.
    if (len < 0 || _length - _position < len) {
        return std::string();
    }
    std::string s(reinterpret_cast<const char*>(_data + _position), static_cast<size_t>(len));
    _position += len;
    return s;
}

void MyByteArray::writeString(const char* s)
{
    if (s == nullptr) {
        return;
    }
    size_t n = std::strlen(s);
    // The extra 1 is the terminator, which is stored too because readString looks for it. A string
    // that does not fit is dropped whole, not cut.
    if (static_cast<int64_t>(_length) + static_cast<int64_t>(n) + 1 > _capacity) {
        return;
    }
    std::memcpy(_data + _position, s, n + 1);
    if (_position == _length) {
        _length += static_cast<int>(n) + 1;
    }
    _position += static_cast<int>(n) + 1;
}

// Passing c_str() ends the text at its first zero byte; content that may hold zeros needs
// writeStringByLen.
void MyByteArray::writeString(const std::string& s)
{
    writeString(s.c_str());
}

void MyByteArray::writeStringByLen(const std::string& s, int len)
{
    if (len < 0 || static_cast<int64_t>(_length) + len > _capacity) {
        return;
    }
    // The string's own bytes, zero bytes included: script bodies (protobuf
    // messages) carry them.
    size_t n = s.size();
    // Exactly len bytes are written, whatever the size of s: "abc" with len 5 becomes abc and two
    // zeros, with len 2 just ab.
    if (n > static_cast<size_t>(len)) {
        n = static_cast<size_t>(len);
    }
    std::memcpy(_data + _position, s.data(), n);
    std::memset(_data + _position + n, 0, static_cast<size_t>(len) - n);
    if (_position == _length) {
        _length += len;
    }
    _position += len;
}

int MyByteArray::packHeader(uint8_t* out, uint16_t msgId, uint16_t extra, uint16_t headerType) const
{
    // The size field counts everything after itself: 6 more header bytes plus the body. A 10-byte
    // body stores 16 here and the method returns 18. The field has 16 bits, so the sum must stay
    // within 65535.
    byteArrayStoreLE<uint16_t>(out, static_cast<uint16_t>(_length + 6));
    byteArrayStoreLE<uint16_t>(out + 2, headerType);
    byteArrayStoreLE<uint16_t>(out + 4, msgId);
    byteArrayStoreLE<uint16_t>(out + 6, extra);
    if (_length > 0) {
        // Copies from the start of the buffer up to _length, wherever the position stands, so the
        // array need not be rewound before sending.
        std::memcpy(out + 8, _data, static_cast<size_t>(_length));
    }
    return _length + 8;
}

} // namespace e2d

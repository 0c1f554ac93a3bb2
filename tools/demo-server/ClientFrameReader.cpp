/*
 * Turns received bytes, split at any point, into whole frames: feed() appends to _pending, and
 * next() copies one frame out and moves _start past it. Call next() until it returns false before
 * feeding again; malformed() then tells a broken stream from a frame still incomplete.
 */
#include "ClientFrameReader.h"

namespace e2d {

namespace {

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

bool ClientFrameReader::feed(const uint8_t* data, size_t size)
{
    if (_malformed)
        return false;
    // Whole frames are taken out by next() before more bytes come in, so at
    // most one partial frame stays here; what is already consumed goes first.
    if (_start > 0) {
        _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(_start));
        _start = 0;
    }
    // A partial frame leaves at most 4097 bytes, so more than 4098 means whole frames were left
    // behind. Only leftovers are measured, not the new bytes.
    if (_pending.size() > kMaxFrameLength + 2) {
        _malformed = true;
        _error = "frames were not taken out of the reader";
        return false;
    }
    _pending.insert(_pending.end(), data, data + size);
    return true;
}

bool ClientFrameReader::next(ClientFrame& out)
{
    if (_malformed || _pending.size() - _start < 2)
        return false;
    const uint8_t* p = _pending.data() + _start;
    const size_t length = readU16(p);
    if (length < kHeaderFields || length > kMaxFrameLength) {
        _malformed = true;
        _error = "frame length " + std::to_string(length) + " outside " + std::to_string(kHeaderFields) + ".." +
                 std::to_string(kMaxFrameLength);
        return false;
    }
    // Not an error: _start stays put, so the same length is read again after the next feed().
    if (_pending.size() - _start < 2 + length)
        return false;
    out.type = readU16(p + 2);
    out.id = readU16(p + 4);
    out.extra = readU16(p + 6);
    // Length 10 gives a 4-byte body, length 6 an empty one; the lower bound above keeps this range
    // from running backwards.
    out.body.assign(p + 8, p + 2 + length);
    _start += 2 + length;
    if (_start == _pending.size()) {
        _pending.clear();
        _start = 0;
    }
    return true;
}

} // namespace e2d

#pragma once
// Bounded reads of the wire format's primitives from a byte range. Every
// reader stops at `end` and reports failure instead of trusting a length; the
// limits (5-byte tags and lengths, 10-byte varints, lengths below 2 GB) are
// those the generated parsers apply, so both accept the same bodies.

#include "protocol/MessagePlan.h"

#include <cstdint>
#include <cstring>

namespace e2d {

class WireReader {
public:
    WireReader(const uint8_t* begin, const uint8_t* end) : _p(begin), _end(end) {}

    bool atEnd() const { return _p >= _end; }
    const uint8_t* position() const { return _p; }
    const uint8_t* end() const { return _end; }
    size_t remaining() const { return static_cast<size_t>(_end - _p); }

    // Bits beyond the 32nd of a 5-byte tag are dropped, as the runtime does.
    bool readTag(uint32_t* tag)
    {
        if (_p < _end && *_p < 0x80) {
            *tag = *_p++;
            return true;
        }
        uint32_t value = 0;
        for (int i = 0; i < 5; ++i) {
            if (_p >= _end)
                return false;
            const uint32_t byte = *_p++;
            value |= (byte & 0x7f) << (7 * i);
            if (byte < 0x80) {
                *tag = value;
                return true;
            }
        }
        return false;
    }

    bool readVarint(uint64_t* out)
    {
        if (_p < _end && *_p < 0x80) {
            *out = *_p++;
            return true;
        }
        uint64_t value = 0;
        for (int i = 0; i < 10; ++i) {
            if (_p >= _end)
                return false;
            const uint64_t byte = *_p++;
            value |= (byte & 0x7f) << (7 * i);
            if (byte < 0x80) {
                *out = value;
                return true;
            }
        }
        return false;
    }

    // A length prefix that fits what is left.
    bool readLength(uint32_t* out)
    {
        uint32_t value = 0;
        for (int i = 0; i < 5; ++i) {
            if (_p >= _end)
                return false;
            const uint32_t byte = *_p++;
            if (i == 4 && byte >= 8)
                return false;
            value |= (byte & 0x7f) << (7 * i);
            if (byte < 0x80) {
                if (value > remaining())
                    return false;
                *out = value;
                return true;
            }
        }
        return false;
    }

    bool readFixed32(uint32_t* out)
    {
        if (remaining() < 4)
            return false;
        std::memcpy(out, _p, 4); // the wire is little-endian, as is every target
        _p += 4;
        return true;
    }

    bool readFixed64(uint64_t* out)
    {
        if (remaining() < 8)
            return false;
        std::memcpy(out, _p, 8);
        _p += 8;
        return true;
    }

    // A length-delimited payload: the reader moves past it.
    bool readBytes(const uint8_t** data, uint32_t* size)
    {
        if (!readLength(size))
            return false;
        *data = _p;
        _p += *size;
        return true;
    }

    // Passes over a field that is not kept. `depth` is the nesting of the
    // message holding it; groups nest like messages and share the bound.
    bool skipField(uint32_t tag, int depth, int maxDepth)
    {
        uint64_t ignored64;
        uint32_t ignored32;
        const uint8_t* data;
        if ((tag >> 3) == 0)
            return false;
        switch (static_cast<WireType>(tag & 7)) {
        case WireType::kVarint:
            return readVarint(&ignored64);
        case WireType::kFixed64:
            return readFixed64(&ignored64);
        case WireType::kFixed32:
            return readFixed32(&ignored32);
        case WireType::kLengthDelimited:
            return readBytes(&data, &ignored32);
        case WireType::kStartGroup: {
            if (depth + 1 > maxDepth)
                return false;
            uint32_t inner = 0;
            while (readTag(&inner)) {
                if ((inner & 7) == static_cast<uint32_t>(WireType::kEndGroup))
                    return inner == tag + 1;
                if (!skipField(inner, depth + 1, maxDepth))
                    return false;
            }
            return false;
        }
        default:
            return false; // a stray end of group, or wire types 6 and 7
        }
    }

    static int32_t zigZag32(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1)); }
    static int64_t zigZag64(uint64_t v) { return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1)); }

private:
    const uint8_t* _p;
    const uint8_t* _end;
};

} // namespace e2d

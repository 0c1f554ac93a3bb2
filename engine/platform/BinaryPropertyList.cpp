/*
 * Turns the bytes of a binary property list, held in memory, into a tree of Value objects. The
 * 32-byte trailer at the end is checked first, as it tells where the offset table lies and how
 * wide table entries and references are. Reading then goes down recursively from the top object:
 * an object number picks a table entry, the entry gives a byte offset, and the marker byte there
 * selects how the rest is read. A failure stores its reason and returns false up through the
 * recursion.
 */
#include "platform/BinaryPropertyList.h"

#include "platform/PropertyList.h"

#include "base/StringUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace e2d {

namespace {

// Serves one parse: the bytes are borrowed and must outlive it, and the count of converted objects
// is never reset.
class BinaryPlistReader {
public:
    // A 100-byte input may convert 100 * 4 + 1024 = 1424 objects, unless kMaxConvertedObjects is
    // lower.
    BinaryPlistReader(const unsigned char* bytes, size_t size)
        : _bytes(bytes), _size(size)
          // Without shared containers every conversion but the first is paid for
          // by a reference byte, so a few per byte leaves room for honest sharing.
          ,
          _conversionBudget(std::min<size_t>(BinaryPropertyList::kMaxConvertedObjects, size * 4 + 1024))
    {
    }

    bool read(Value& root, std::string& error)
    {
        if (_size < 8 + 32) {
            error = "too short for a binary property list";
            return false;
        }
        const unsigned char* trailer = _bytes + _size - 32;
        _offsetSize = trailer[6];
        _refSize = trailer[7];
        const uint64_t objectCount = bigEndian(trailer + 8, 8);
        const uint64_t top = bigEndian(trailer + 16, 8);
        const uint64_t tableOffset = bigEndian(trailer + 24, 8);
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8) {
            error = "bad offset or reference size";
            return false;
        }
        const uint64_t tableEnd = _size - 32;
        // Dividing keeps the count check from overflowing; once it holds, every index below the
        // count has its whole entry inside the table. With 42 bytes and the table at 9, tableEnd
        // is 10 and one-byte entries leave room for one object.
        if (objectCount == 0 || top >= objectCount || tableOffset < 8 || tableOffset > tableEnd ||
            objectCount > (tableEnd - tableOffset) / _offsetSize) {
            error = "bad offset table";
            return false;
        }
        _objectCount = objectCount;
        _table = _bytes + tableOffset;
        _tableOffset = tableOffset;
        if (!readObject(top, root, 0)) {
            error = _error;
            return false;
        }
        return true;
    }

private:
    static uint64_t bigEndian(const unsigned char* p, size_t n)
    {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    bool fail(const char* reason)
    {
        _error = reason;
        return false;
    }

    // Object data lives between the header and the offset table.
    bool have(uint64_t offset, uint64_t length) const
    {
        // The offset is compared first so that the subtraction cannot wrap; offset + length, which
        // could, is never formed.
        return offset <= _tableOffset && length <= _tableOffset - offset;
    }

    // Length of a container or string: the low nibble, or an integer object after the marker.
    bool readLength(uint64_t& offset, unsigned nibble, uint64_t& length)
    {
        // Expects offset just past the object's marker and leaves it at the first byte of content.
        // For 5F 10 14 the nibble is 15, the marker 10 announces a one-byte integer, the length is
        // 0x14 = 20 and offset moves on by 2.
        if (nibble != 0xF) {
            length = nibble;
            return true;
        }
        if (!have(offset, 1))
            return fail("truncated length");
        const unsigned char marker = _bytes[offset];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return fail("bad length marker");
        const size_t n = size_t(1) << (marker & 0x0F);
        if (!have(offset + 1, n))
            return fail("truncated length");
        length = bigEndian(_bytes + offset + 1, n);
        offset += 1 + n;
        return true;
    }

    bool readRef(uint64_t offset, uint64_t& ref)
    {
        if (!have(offset, _refSize))
            return fail("truncated reference");
        ref = bigEndian(_bytes + offset, _refSize);
        // This bound is what lets readObject index the offset table without a check of its own.
        if (ref >= _objectCount)
            return fail("reference out of range");
        return true;
    }

    bool readObject(uint64_t index, Value& out, int depth)
    {
        // Nothing records which objects are being read, so this limit is what ends a container
        // that refers back to itself.
        if (depth > PropertyList::kMaxDepth)
            return fail("containers nested too deeply");
        // An object is converted again for each reference to it. Depth alone would not stop arrays
        // that each list the next one twice, doubling the work at every level; the budget does.
        if (++_converted > _conversionBudget)
            return fail("too many objects");
        uint64_t offset = bigEndian(_table + index * _offsetSize, _offsetSize);
        if (offset < 8 || !have(offset, 1))
            return fail("object offset out of range");
        const unsigned char marker = _bytes[offset++];
        const unsigned type = marker >> 4;
        const unsigned nibble = marker & 0x0F;
        switch (type) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                out = Value(marker == 0x09);
            else
                out = Value();
            return true;
        case 0x1: {
            if (nibble > 4)
                return fail("bad integer size");
            const size_t n = size_t(1) << nibble;
            if (!have(offset, n))
                return fail("truncated integer");
            // One, two and four bytes are unsigned; eight and sixteen are
            // two's complement.
            __int128 value;
            if (n == 16) {
                const unsigned __int128 bits = (static_cast<unsigned __int128>(bigEndian(_bytes + offset, 8)) << 64) |
                                               bigEndian(_bytes + offset + 8, 8);
                value = static_cast<__int128>(bits);
            } else if (n == 8) {
                value = static_cast<int64_t>(bigEndian(_bytes + offset, 8));
            } else {
                // Widened without a sign: four bytes FF give 4294967295, while eight of them, in
                // the branch above, give -1.
                value = bigEndian(_bytes + offset, n);
            }
            out = integerValue(value);
            return true;
        }
        case 0x2: {
            if (nibble != 2 && nibble != 3)
                return fail("bad real size");
            const size_t n = size_t(1) << nibble;
            if (!have(offset, n))
                return fail("truncated real");
            const uint64_t raw = bigEndian(_bytes + offset, n);
            if (n == 4) {
                uint32_t bits = static_cast<uint32_t>(raw);
                float f;
                std::memcpy(&f, &bits, 4);
                out = Value(static_cast<double>(f));
            } else {
                double d;
                std::memcpy(&d, &raw, 8);
                out = Value(d);
            }
            return true;
        }
        case 0x5: { // ASCII
            uint64_t length = 0;
            if (!readLength(offset, nibble, length) || !have(offset, length))
                return fail("truncated string");
            out = Value(std::string(reinterpret_cast<const char*>(_bytes + offset), static_cast<size_t>(length)));
            return true;
        }
        case 0x6: { // UTF-16 big-endian
            uint64_t units = 0;
            // Limiting units first keeps units * 2 from wrapping: 2^63 units would double to 0 and
            // pass the range check.
            if (!readLength(offset, nibble, units) || units > _tableOffset / 2 || !have(offset, units * 2))
                return fail("truncated string");
            out = Value(utf16ToUtf8(_bytes + offset, static_cast<size_t>(units)));
            return true;
        }
        case 0xA: {
            uint64_t count = 0;
            // Guards the product against wrapping, and bounds the reserve below by the references
            // that really fit before the table.
            if (!readLength(offset, nibble, count) || count > _tableOffset / _refSize ||
                !have(offset, count * _refSize))
                return fail("truncated array");
            ValueVector items;
            items.reserve(static_cast<size_t>(count));
            for (uint64_t i = 0; i < count; ++i) {
                uint64_t ref = 0;
                if (!readRef(offset + i * _refSize, ref))
                    return false;
                items.emplace_back();
                if (!readObject(ref, items.back(), depth + 1))
                    return false;
            }
            out = Value(std::move(items));
            return true;
        }
        case 0xD: {
            uint64_t count = 0;
            if (!readLength(offset, nibble, count) || count > _tableOffset / (2 * _refSize) ||
                !have(offset, count * 2 * _refSize))
                return fail("truncated dict");
            ValueMap map;
            for (uint64_t i = 0; i < count; ++i) {
                uint64_t keyRef = 0, valueRef = 0;
                // All key references come first, then all value references. With three pairs and
                // one-byte references, pair 0 has its key at offset and its value at offset + 3.
                if (!readRef(offset + i * _refSize, keyRef) || !readRef(offset + (count + i) * _refSize, valueRef))
                    return false;
                Value key, value;
                if (!readObject(keyRef, key, depth + 1))
                    return false;
                if (key.getType() != Value::Type::STRING)
                    return fail("dict key that is not a string");
                if (!readObject(valueRef, value, depth + 1))
                    return false;
                // A repeated key keeps the value read last.
                map[key.asString()] = std::move(value);
            }
            out = Value(std::move(map));
            return true;
        }
        case 0x3: // date
        case 0x4: // data
        case 0x8: // uid
        case 0xC: // set
            // The content is neither read nor range-checked, so such an object does not fail the
            // whole list: a dict keeps the key with an empty Value.
            out = Value();
            return true;
        default:
            return fail("unknown object type");
        }
    }

    static Value integerValue(__int128 v)
    {
        // The first form that holds the number exactly is taken: 3000000000 becomes unsigned,
        // -3000000000 a double, and 2^53 + 1 the string 9007199254740993. Callers must therefore
        // expect a string for a very large integer.
        if (v >= INT_MIN && v <= INT_MAX)
            return Value(static_cast<int>(v));
        if (v > 0 && v <= UINT_MAX)
            return Value(static_cast<unsigned int>(v));
        // Exact in a double up to 2^53 either way; beyond that keep the digits.
        constexpr __int128 kExact = __int128(1) << 53;
        if (v >= -kExact && v <= kExact)
            return Value(static_cast<double>(v));
        // The lowest __int128 has no positive counterpart, so v + 1 is negated and the 1 added
        // back once unsigned; for -5 that is 4 + 1.
        unsigned __int128 magnitude =
            v < 0 ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
        std::string digits;
        // Digits come out lowest first, hence the sign last and the reversal.
        while (magnitude > 0) {
            digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
            magnitude /= 10;
        }
        if (v < 0)
            digits += '-';
        return Value(std::string(digits.rbegin(), digits.rend()));
    }

    // Unpaired surrogates become U+FFFD.
    static std::string utf16ToUtf8(const unsigned char* p, size_t units)
    {
        std::u32string codePoints;
        codePoints.reserve(units);
        for (size_t i = 0; i < units; ++i) {
            uint32_t u = (uint32_t(p[2 * i]) << 8) | p[2 * i + 1];
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
                uint32_t low = (uint32_t(p[2 * i + 2]) << 8) | p[2 * i + 3];
                // When this is not a low surrogate, i stays put: the high one is replaced below
                // and the next unit is read on its own.
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    codePoints += static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
            if (u >= 0xD800 && u <= 0xDFFF)
                u = 0xFFFD;
            codePoints += static_cast<char32_t>(u);
        }
        // Every code point is a scalar value here: the conversion holds.
        std::string out;
        StringUtils::UTF32ToUTF8(codePoints, out);
        return out;
    }

    const unsigned char* _bytes;
    size_t _size;
    unsigned _offsetSize = 0;
    unsigned _refSize = 0;
    uint64_t _objectCount = 0;
    const unsigned char* _table = nullptr;
    uint64_t _tableOffset = 0;
    size_t _conversionBudget;
    size_t _converted = 0;
    std::string _error;
};

} // namespace

bool BinaryPropertyList::isBinary(const char* bytes, size_t size)
{
    return bytes && size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0;
}

bool BinaryPropertyList::parse(const unsigned char* bytes, size_t size, Value& root, std::string& error)
{
    // The header is not tested here; isBinary does that. On failure root stays as it was, since an
    // object is assigned only once it has been read completely.
    BinaryPlistReader reader(bytes, size);
    return reader.read(root, error);
}

} // namespace e2d

/*
 * Turns the bytes of a bitmap-font description into glyph, kerning and metric tables. A factory
 * builds the object and hands the bytes to parse, which looks at the first bytes and passes them
 * to either the binary block reader or the line-by-line text reader. Both readers fill the same
 * members and send page names through setPageImage, which checks them before a path is built. A
 * refusal travels back up as false, and the factory then releases the partly filled object and
 * returns null.
 */
#include "2d/text/BMFontConfiguration.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace e2d {

namespace {

constexpr size_t kMaxFntLineLength = 511;

// Position just past `key` at or after `from`, or null.
const char* fntAfterKey(const char* from, const char* key)
{
    // Null passes straight through here and in the two number readers, so lookups can be chained
    // and a missing key shows up as one failed read at the end.
    if (!from)
        return nullptr;
    const char* found = std::strstr(from, key);
    return found ? found + std::strlen(key) : nullptr;
}

// A decimal integer at p within [low, high]; p moves past it.
bool fntReadInteger(const char*& p, long long low, long long high, long long& out)
{
    if (!p)
        return false;
    // strtoll skips leading blanks and reports overflow only through errno, which is why errno is
    // cleared first. On failure both p and out stay as they were.
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE || v < low || v > high)
        return false;
    out = v;
    p = end;
    return true;
}

bool fntReadFloat(const char*& p, float& out)
{
    if (!p)
        return false;
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    // strtof also accepts "nan" and "inf": the comparison of v with itself rejects the first, and
    // the limits reject the second.
    if (end == p || !(v == v) || v > 1e7f || v < -1e7f)
        return false;
    out = v;
    p = end;
    return true;
}

uint16_t fntLe16(const unsigned char* p)
{
    // Low byte first: 0x34, 0x12 reads as 0x1234. The result is unsigned, so callers cast it to
    // int16_t for fields that may be negative.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t fntLe32(const unsigned char* p)
{
    // Each byte is widened before the shift, because a high byte of 0x80 or more shifted by 24
    // would not fit in a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool fntStartsWith(const std::string& line, const char* prefix)
{
    // A line shorter than the prefix compares as unequal, so no length check is needed.
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

BMFontConfiguration::BMFontConfiguration()
{
    _fontDefDictionary.max_load_factor(1.0f);
    _kerningDictionary.max_load_factor(1.0f);
}

BMFontConfiguration::~BMFontConfiguration()
{
    delete _characterSet;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    FileUtils* files = FileUtils::getInstance();
    const Data data = files ? files->getDataFromFile(fntFile) : Data();
    if (data.isNull()) {
        log("BMFontConfiguration: '%s' cannot be read or is empty", fntFile.c_str());
        return nullptr;
    }
    return createWithData(data.getBytes(), static_cast<size_t>(data.getSize()), fntFile);
}

BMFontConfiguration* BMFontConfiguration::createWithData(const unsigned char* data, size_t size,
                                                         const std::string& fntFile)
{
    // The bytes are only borrowed: the parsers copy the values out, and no pointer into data is
    // kept after the call.
    auto* config = new (std::nothrow) BMFontConfiguration();
    if (!config)
        return nullptr;
    if (!config->parse(data, size, fntFile)) {
        config->release();
        return nullptr;
    }
    config->autorelease();
    return config;
}

std::string BMFontConfiguration::getDescription() const
{
    // snprintf cuts the text at 511 characters, so a long image path is shortened and cannot
    // overrun the buffer.
    char text[512];
    std::snprintf(text, sizeof(text), "<BMFontConfiguration = %u | Glyphs:%zu Kernings:%zu | Image = %s>",
                  getObjectId(), _fontDefDictionary.size(), _kerningDictionary.size(), _atlasName.c_str());
    return text;
}

bool BMFontConfiguration::parse(const unsigned char* data, size_t size, const std::string& fntFile)
{
    if (!data || size == 0) {
        log("BMFontConfiguration: '%s' is empty", fntFile.c_str());
        return false;
    }
    delete _characterSet;
    // Must exist before either parser runs, since the glyph readers insert into it without a null
    // check.
    _characterSet = new std::set<unsigned>();
    // The size test comes first so that memcmp does not read past a shorter buffer.
    if (size >= 3 && std::memcmp(data, "BMF", 3) == 0)
        return parseBinaryConfig(data, size, fntFile);
    if (data[0] == 0) {
        log("BMFontConfiguration: '%s' starts with a zero byte; not a font description", fntFile.c_str());
        return false;
    }
    return parseTextConfig(reinterpret_cast<const char*>(data), size, fntFile);
}

bool BMFontConfiguration::setPageImage(const std::string& name, const std::string& fntFile)
{
    // The check runs before anything is assigned, so a refused name leaves _atlasName unchanged.
    if (!isSafeRelativeName(name)) {
        log("BMFontConfiguration: '%s' names a page image outside its folder; refused", fntFile.c_str());
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    _atlasName = files ? files->fullPathFromRelativeFile(name, fntFile) : name;
    return true;
}

bool BMFontConfiguration::parseTextConfig(const char* data, size_t size, const std::string& fntFile)
{
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < size) {
        const void* newline = std::memchr(data + pos, '\n', size - pos);
        // Text after the last line feed is not a line.
        if (!newline)
            break;
        const size_t end = static_cast<size_t>(static_cast<const char*>(newline) - data);
        std::string line(data + pos, std::min(end - pos, kMaxFntLineLength));
        pos = end + 1;
        ++lineNumber;

        bool ok = true;
        // The order of the tests matters: "chars c" has to come before "char", or the count line
        // would be parsed as a glyph and refuse the file. Lines that match no prefix are ignored.
        if (fntStartsWith(line, "info face")) {
            parseInfoLine(line);
        } else if (fntStartsWith(line, "common lineHeight")) {
            parseCommonLine(line);
        } else if (fntStartsWith(line, "page id")) {
            ok = parsePageLine(line, fntFile);
        } else if (fntStartsWith(line, "chars c")) {
            // The count is not needed: the records are counted as read.
        } else if (fntStartsWith(line, "char")) {
            ok = parseCharLine(line);
        } else if (fntStartsWith(line, "kerning first")) {
            ok = parseKerningLine(line);
        }
        if (!ok) {
            log("BMFontConfiguration: '%s' line %d is malformed; refused", fntFile.c_str(), lineNumber);
            return false;
        }
    }
    return true;
}

void BMFontConfiguration::parseInfoLine(const std::string& line)
{
    long long v = 0;
    const char* p = fntAfterKey(line.c_str(), "size=");
    if (fntReadInteger(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        _fontSize = static_cast<int>(v);
    p = fntAfterKey(line.c_str(), "padding=");
    // The values are stored in the order top, right, bottom, left, which differs from the order of
    // the struct's members. Reading stops at the first bad value without refusing the file:
    // "padding=1,2" sets top to 1 and right to 2 and leaves the other two alone.
    int* fields[] = {&_padding.top, &_padding.right, &_padding.bottom, &_padding.left};
    for (size_t i = 0; p && i < 4; ++i) {
        if (i > 0) {
            if (*p != ',')
                break;
            ++p;
        }
        if (!fntReadInteger(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
            break;
        *fields[i] = static_cast<int>(v);
    }
}

void BMFontConfiguration::parseCommonLine(const std::string& line)
{
    long long v = 0;
    // A missing or unreadable height is not an error; _commonHeight keeps its previous value.
    const char* p = fntAfterKey(line.c_str(), "lineHeight=");
    if (fntReadInteger(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        _commonHeight = static_cast<int>(v);
}

bool BMFontConfiguration::parsePageLine(const std::string& line, const std::string& fntFile)
{
    // The name is what stands between the first two quotes. A missing quote or an empty name makes
    // the line malformed.
    const size_t open = line.find('"');
    const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (close == std::string::npos || close == open + 1)
        return false;
    return setPageImage(line.substr(open + 1, close - open - 1), fntFile);
}

bool BMFontConfiguration::parseCharLine(const std::string& line)
{
    const char* p = fntAfterKey(line.c_str(), "id=");
    long long id = 0;
    if (!fntReadInteger(p, 0, std::numeric_limits<uint32_t>::max(), id))
        return false;
    BMFontDef def;
    // Each search starts where the previous value ended, so the keys must appear in the order they
    // are read below. A missing or misplaced key turns q into null and the record is refused.
    const char* q = p;
    auto readFloat = [&](const char* key, float& out) {
        q = fntAfterKey(q, key);
        return fntReadFloat(q, out);
    };
    auto readShort = [&](const char* key, int16_t& out) {
        q = fntAfterKey(q, key);
        long long v = 0;
        if (!fntReadInteger(q, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), v))
            return false;
        out = static_cast<int16_t>(v);
        return true;
    };
    if (!readFloat("x=", def.rect.origin.x) || !readFloat("y=", def.rect.origin.y) ||
        !readFloat("width=", def.rect.size.width) || !readFloat("height=", def.rect.size.height) ||
        !readShort("xoffset=", def.xOffset) || !readShort("yoffset=", def.yOffset) ||
        !readShort("xadvance=", def.xAdvance)) {
        return false;
    }
    def.charID = static_cast<uint32_t>(id);
    // A repeated id replaces the earlier glyph. Ids above the int range become negative keys in
    // the dictionary (4294967295 is stored under -1), while the character set keeps the unsigned
    // value.
    _fontDefDictionary[static_cast<int>(def.charID)] = def;
    _characterSet->insert(def.charID);
    return true;
}

bool BMFontConfiguration::parseKerningLine(const std::string& line)
{
    long long first = 0;
    long long second = 0;
    long long amount = 0;
    const char* p = fntAfterKey(line.c_str(), "first=");
    if (!fntReadInteger(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), first))
        return false;
    p = fntAfterKey(p, "second=");
    if (!fntReadInteger(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), second))
        return false;
    p = fntAfterKey(p, "amount=");
    if (!fntReadInteger(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), amount))
        return false;
    // Negative codes wrap to unsigned 32-bit values before they are packed into the key, so -1 is
    // looked up as 4294967295. A repeated pair keeps the last amount.
    _kerningDictionary[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
        static_cast<int>(amount);
    return true;
}

bool BMFontConfiguration::parseBinaryConfig(const unsigned char* data, size_t size, const std::string& fntFile)
{
    if (size < 4) {
        log("BMFontConfiguration: '%s' is cut short inside its header; refused", fntFile.c_str());
        return false;
    }
    // Blocks start after the 4-byte header. From here on pos + remaining equals size, which the
    // bounds checks below rely on.
    size_t pos = 4;
    size_t remaining = size - 4;
    while (remaining > 0) {
        if (remaining < 5) {
            log("BMFontConfiguration: '%s' is cut short inside a block header; refused", fntFile.c_str());
            return false;
        }
        const unsigned char blockId = data[pos];
        const size_t blockSize = fntLe32(data + pos + 1);
        // The 5 bytes are the block's id and its length. Subtracting them from remaining cannot
        // wrap after the check above, whereas adding them to a huge blockSize could on a 32-bit
        // size_t. With 20 bytes left, a blockSize of 16 exceeds 15 and is refused.
        if (blockSize > remaining - 5) {
            log("BMFontConfiguration: '%s' block %u runs past the end of the file; refused", fntFile.c_str(),
                static_cast<unsigned>(blockId));
            return false;
        }
        const unsigned char* block = data + pos + 5;
        switch (blockId) {
        case 1: // info
            // The last padding byte read is at offset 10, hence the minimum of 11.
            if (blockSize < 11) {
                log("BMFontConfiguration: '%s' info block is too short; refused", fntFile.c_str());
                return false;
            }
            _fontSize = fntLe16(block);
            _padding.top = block[7];
            _padding.right = block[8];
            _padding.bottom = block[9];
            _padding.left = block[10];
            break;
        case 2: // common
            if (blockSize < 2) {
                log("BMFontConfiguration: '%s' common block is too short; refused", fntFile.c_str());
                return false;
            }
            _commonHeight = fntLe16(block);
            break;
        case 3: { // pages: the first name only
            // The terminator is searched for inside the block only, so building the string cannot
            // run into the next block.
            const void* nul = std::memchr(block, 0, blockSize);
            if (!nul || nul == block) {
                log("BMFontConfiguration: '%s' page name is empty or not terminated; refused", fntFile.c_str());
                return false;
            }
            if (!setPageImage(
                    std::string(reinterpret_cast<const char*>(block), static_cast<const unsigned char*>(nul) - block),
                    fntFile))
                return false;
            break;
        }
        case 4: // chars
            // Records are 20 bytes each, and the division drops an incomplete one at the end: a
            // 45-byte block yields two glyphs.
            for (size_t i = 0; i < blockSize / 20; ++i) {
                const unsigned char* r = block + i * 20;
                BMFontDef def;
                def.charID = fntLe32(r);
                def.rect.origin.x = fntLe16(r + 4);
                def.rect.origin.y = fntLe16(r + 6);
                def.rect.size.width = fntLe16(r + 8);
                def.rect.size.height = fntLe16(r + 10);
                def.xOffset = static_cast<int16_t>(fntLe16(r + 12));
                def.yOffset = static_cast<int16_t>(fntLe16(r + 14));
                def.xAdvance = static_cast<int16_t>(fntLe16(r + 16));
                _fontDefDictionary[static_cast<int>(def.charID)] = def;
                _characterSet->insert(def.charID);
            }
            break;
        case 5: // kerning pairs
            for (size_t i = 0; i < blockSize / 10; ++i) {
                const unsigned char* r = block + i * 10;
                // The amount is signed: bytes 0xFE, 0xFF read as 65534 and the cast makes that -2.
                _kerningDictionary[kerningKey(fntLe32(r), fntLe32(r + 4))] = static_cast<int16_t>(fntLe16(r + 8));
            }
            break;
        // Blocks with an unknown id are stepped over by their length, which has already been
        // checked.
        default:
            break;
        }
        pos += 5 + blockSize;
        remaining -= 5 + blockSize;
    }
    return true;
}

} // namespace e2d

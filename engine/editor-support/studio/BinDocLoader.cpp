/*
 * Reads a tree document into one buffer and answers questions about its records from there.
 * readDocument checks the header's sizes and area starts, fills the buffer, then walks the tree
 * once to bound it before it reports success. Node records hold just indexes and offsets; their
 * accessors hand these to the loader, which decides whether an offset lies within the data.
 * Records and texts handed out point into the loader's own buffer, so they last no longer than the
 * loader.
 */
#include "editor-support/studio/BinDocLoader.h"

#include "base/Log.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace studio {

namespace {

constexpr std::size_t kNodeSize = sizeof(stExpBinNode);
// An object descriptor keeps its name offset at byte 4 and the offset of its attribute list at
// byte 8. Object 2 therefore occupies bytes 24 to 35 of the data area.
constexpr std::size_t kObjectDescriptorSize = 12;
constexpr std::size_t kAttributeDescriptorSize = 8;
constexpr int kKindString = 5;

std::uint32_t u32At(const unsigned char* bytes)
{
    std::uint32_t value = 0;
    // Copied bytewise because a record may sit at any offset, where a read through an integer
    // pointer could be misaligned.
    std::memcpy(&value, bytes, sizeof(value));
    return value; // the documents are little-endian, as is every target
}

std::int16_t i16At(const unsigned char* bytes)
{
    std::int16_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// Kinds 1 and 2 both mark a boolean, and the text decides which: a leading '0' gives 1 (false),
// anything else gives 2 (true).
int boolKind(const char* text)
{
    return text[0] == '0' ? 1 : 2;
}

} // namespace

static_assert(sizeof(stExpBinNode) == 16, "node records are 16 bytes");

std::int16_t stExpBinNode::objectIndex() const
{
    return i16At(raw);
}

std::int16_t stExpBinNode::attributeIndex() const
{
    return i16At(raw + 2);
}

std::uint32_t stExpBinNode::valueOffset() const
{
    return u32At(raw + 8);
}

std::uint32_t stExpBinNode::childOffset() const
{
    return u32At(raw + 12);
}

// The signs of the two indexes choose the record's form. With both set, the kind comes from the
// attribute descriptor; an object index alone means an object; an attribute index alone means a
// bare value; neither means an array.
int stExpBinNode::getKind(BinDocLoader* loader) const
{
    const int object = objectIndex();
    const int attribute = attributeIndex();
    if (object >= 0 && attribute >= 0) {
        int kind = 0;
        std::uint32_t name = 0;
        if (!loader->attributeOf(object, attribute, &kind, &name)) {
            return 0;
        }
        return kind == 1 || kind == 2 ? boolKind(loader->stringAt(valueOffset())) : kind;
    }
    if (object >= 0) {
        return 3;
    }
    if (attribute >= 0) {
        const int kind = byte4() <= 6 ? byte4() : 0;
        return kind == 1 || kind == 2 ? boolKind(loader->stringAt(valueOffset())) : kind;
    }
    return 4;
}

const char* stExpBinNode::getName(BinDocLoader* loader) const
{
    const int object = objectIndex();
    const int attribute = attributeIndex();
    std::uint32_t name = 0;
    if (object >= 0 && attribute >= 0) {
        int kind = 0;
        return loader->attributeOf(object, attribute, &kind, &name) ? loader->stringAt(name) : "";
    }
    if (object >= 0) {
        // A name stored in the record itself wins over the name of its object descriptor.
        const char* value = loader->stringAt(valueOffset());
        if (value[0] != '\0') {
            return value;
        }
        return loader->objectNameOf(object, &name) ? loader->stringAt(name) : "";
    }
    if (attribute >= 0) {
        // This form uses the value offset for its text, so the name sits in the slot where other
        // forms keep their child offset.
        return loader->stringAt(childOffset());
    }
    return loader->stringAt(valueOffset());
}

const char* stExpBinNode::getValue(BinDocLoader* loader) const
{
    char* value = loader->mutableStringAt(valueOffset());
    if (!value) {
        return "";
    }
    // The kind is asked too, so that a null or number whose text is "null" keeps it. The write
    // goes into the data area, which is why this needs the mutable view.
    if (std::strcmp(value, "null") == 0 && getKind(loader) == kKindString) {
        value[0] = '\0';
    }
    return value;
}

int stExpBinNode::getChildCount(BinDocLoader* loader) const
{
    // A value without object scheme keeps its kind in byte 4, not a count.
    if (objectIndex() < 0 && attributeIndex() >= 0) {
        return 0;
    }
    const int count = byte4();
    if (count == 0) {
        return 0;
    }
    // The whole list must fit or the record counts as childless, so a caller that walks by this
    // count stays within the data. One byte limits a list to 255 children.
    return loader->nodeAt(childOffset(), static_cast<std::size_t>(count)) ? count : 0;
}

stExpBinNode* stExpBinNode::getChildren(BinDocLoader* loader) const
{
    const int count = getChildCount(loader);
    return count > 0 ? loader->nodeAt(childOffset(), static_cast<std::size_t>(count)) : nullptr;
}

bool BinDocLoader::readDocument(const unsigned char* buffer, std::size_t size)
{
    if (_loaded) {
        return true;
    }
    if (!buffer || size < kHeaderSize) {
        e2d::log("binary document: %zu bytes is shorter than its header", buffer ? size : 0);
        return false;
    }
    const std::uint32_t dataSize = u32At(buffer + 64);
    const std::uint32_t compressedSize = u32At(buffer + 68);
    const std::uint32_t attributeArea = u32At(buffer + 76);
    const std::uint32_t nodeArea = u32At(buffer + 80);
    const std::uint32_t stringArea = u32At(buffer + 84);
    const std::size_t stored = size - kHeaderSize;

    if (dataSize == 0 || dataSize > kMaxDataSize) {
        e2d::log("binary document: data size %u is out of bounds", dataSize);
        return false;
    }
    // The node area needs room for at least the root record. The sum is made in 64 bits so that a
    // large offset cannot wrap.
    if (attributeArea >= dataSize || nodeArea >= dataSize || stringArea >= dataSize ||
        static_cast<std::uint64_t>(nodeArea) + kNodeSize > dataSize) {
        e2d::log("binary document: an area starts outside the %u-byte data area", dataSize);
        return false;
    }

    // Sizes are checked against the stored bytes before anything is
    // allocated; zlib inflates at most about 1,032 bytes per stored byte.
    if (compressedSize != 0) {
        if (compressedSize > stored) {
            e2d::log("binary document: %u compressed bytes, only %zu stored", compressedSize, stored);
            return false;
        }
        // For a claimed 1,048,576 bytes the division gives 1,016, so fewer compressed bytes than
        // that are refused.
        if (dataSize / 1032u > compressedSize) {
            e2d::log("binary document: %u compressed bytes cannot inflate to %u", compressedSize, dataSize);
            return false;
        }
    } else if (dataSize > stored) {
        e2d::log("binary document: %u data bytes, only %zu stored", dataSize, stored);
        return false;
    }

    std::vector<unsigned char> data(static_cast<std::size_t>(dataSize) + 1, 0);
    if (compressedSize != 0) {
        // zlib takes the room available here and returns the bytes produced, which exposes an area
        // that inflates to less than the header claims.
        uLongf length = dataSize;
        const int result = uncompress(data.data(), &length, buffer + kHeaderSize, compressedSize);
        if (result != Z_OK || length != dataSize) {
            e2d::log("binary document: the data area does not inflate to %u bytes", dataSize);
            return false;
        }
    } else {
        std::memcpy(data.data(), buffer + kHeaderSize, dataSize);
    }

    // Members change from here on; a refusal above leaves the loader empty and able to read
    // another document.
    _data = std::move(data);
    _dataSize = dataSize;
    _attributeArea = attributeArea;
    _nodeArea = nodeArea;
    _stringArea = stringArea;
    _root = reinterpret_cast<stExpBinNode*>(_data.data() + nodeArea);
    // Set before the walk, because recordCapacity and nodeAt answer nothing while this is false.
    _loaded = true;
    const std::uint64_t limit = std::min(recordCapacity(), kMaxTreeNodes);
    if (!treeWithin(limit)) {
        e2d::log("binary document: its tree holds more than %llu nodes or contains itself (shared child lists); "
                 "refused",
                 static_cast<unsigned long long>(limit));
        _loaded = false;
        _root = nullptr;
        _data.clear();
        _data.shrink_to_fit();
        return false;
    }
    return true;
}

std::uint64_t BinDocLoader::recordCapacity() const
{
    if (!_loaded) {
        return 0;
    }
    // The node area ends where the next area starts.
    std::uint32_t end = _dataSize;
    // With the node area at 100, strings at 420, attributes at 40 and 600 bytes in all, the end is
    // 420 and the capacity 20 records.
    for (const std::uint32_t area : {_attributeArea, _stringArea}) {
        if (area > _nodeArea && area < end) {
            end = area;
        }
    }
    return (end - _nodeArea) / kNodeSize;
}

bool BinDocLoader::treeWithin(std::uint64_t limit)
{
    // Nodes below each record, counted once per distinct record (a depth
    // first walk with a table of finished records), so the work stays
    // within `limit` however the lists are shared.
    constexpr std::uint64_t kOpen = ~std::uint64_t{0};
    std::unordered_map<std::uint32_t, std::uint64_t> sizes;
    struct Step {
        std::uint32_t offset; // of the record, from the node area's start
        int next;             // child to visit next
        int count;
        std::uint32_t first; // offset of the first child
        std::uint64_t size;  // nodes so far, this one included
    };
    std::vector<Step> path;
    const auto enter = [&](std::uint32_t offset) {
        stExpBinNode* node = nodeAt(offset);
        const int count = node ? node->getChildCount(this) : 0;
        sizes[offset] = kOpen;
        path.push_back(Step{offset, 0, count, count > 0 ? node->childOffset() : 0, 1});
    };
    enter(0);
    // Each step enters a record or follows a list entry; a tree of at most
    // `limit` nodes has fewer of both together than 2 * limit.
    std::uint64_t steps = 0;
    while (!path.empty()) {
        Step& step = path.back();
        // Three distinct nodes take two steps to follow list entries and three to finish records:
        // five, under the bound of six.
        if (step.size > limit || ++steps > 2 * limit) {
            return false;
        }
        if (step.next == step.count) {
            const Step done = step;
            // The finished step was copied first, as this destroys the one the reference names.
            path.pop_back();
            sizes[done.offset] = done.size;
            if (!path.empty()) {
                path.back().size += done.size;
            }
            continue;
        }
        const std::uint32_t child = step.first + static_cast<std::uint32_t>(step.next) * kNodeSize;
        // Advanced before enter, whose push_back may move the vector and leave the reference
        // dangling.
        ++step.next;
        auto known = sizes.find(child);
        if (known == sizes.end()) {
            enter(child);
        } else if (known->second == kOpen) {
            return false; // a record inside its own subtree
        } else {
            // A subtree met again adds its stored size without a second walk, yet counts as often
            // as it is listed.
            step.size += known->second;
        }
    }
    return true;
}

bool BinDocLoader::fits(std::uint64_t offset, std::uint64_t length) const
{
    // Subtracting avoids an overflowing sum, and the first test keeps the subtraction from
    // wrapping. With 100 bytes, offset 96 and length 8 fail because just 4 remain.
    return offset <= _dataSize && length <= _dataSize - offset;
}

std::uint32_t BinDocLoader::readU32(std::uint64_t offset) const
{
    return u32At(_data.data() + offset);
}

char* BinDocLoader::mutableStringAt(std::uint32_t offset)
{
    // The closing NUL after the data area ends every text in bounds.
    const std::uint64_t at = static_cast<std::uint64_t>(_stringArea) + offset;
    if (!_loaded || at >= _dataSize) {
        return nullptr;
    }
    return reinterpret_cast<char*>(_data.data() + at);
}

const char* BinDocLoader::stringAt(std::uint32_t offset)
{
    const char* text = mutableStringAt(offset);
    return text ? text : "";
}

stExpBinNode* BinDocLoader::nodeAt(std::uint32_t offset, std::size_t count)
{
    const std::uint64_t at = static_cast<std::uint64_t>(_nodeArea) + offset;
    if (!_loaded || !fits(at, static_cast<std::uint64_t>(count) * kNodeSize)) {
        return nullptr;
    }
    // The record is made of bytes alone, so it has no alignment need that the offset could break.
    return reinterpret_cast<stExpBinNode*>(_data.data() + at);
}

bool BinDocLoader::objectNameOf(int objectIndex, std::uint32_t* nameOffset) const
{
    const std::uint64_t at = static_cast<std::uint64_t>(objectIndex) * kObjectDescriptorSize;
    if (!_loaded || objectIndex < 0 || !fits(at, kObjectDescriptorSize)) {
        return false;
    }
    *nameOffset = readU32(at + 4);
    return true;
}

bool BinDocLoader::attributeOf(int objectIndex, int attributeIndex, int* kind, std::uint32_t* nameOffset) const
{
    const std::uint64_t object = static_cast<std::uint64_t>(objectIndex) * kObjectDescriptorSize;
    if (!_loaded || objectIndex < 0 || attributeIndex < 0 || !fits(object, kObjectDescriptorSize)) {
        return false;
    }
    // The descriptor's list offset counts from the attribute area, while the object descriptors
    // themselves start at the data area's first byte.
    const std::uint64_t at = static_cast<std::uint64_t>(_attributeArea) + readU32(object + 8) +
                             static_cast<std::uint64_t>(attributeIndex) * kAttributeDescriptorSize;
    if (!fits(at, kAttributeDescriptorSize)) {
        return false;
    }
    // Letters 'N' to 'T' map to kinds 0 to 6, so 'S' gives 5, a string; other bytes read as null.
    const int letter = static_cast<int>(_data[at]) - 'N';
    *kind = letter >= 0 && letter <= 6 ? letter : 0;
    *nameOffset = readU32(at + 4);
    return true;
}

} // namespace studio

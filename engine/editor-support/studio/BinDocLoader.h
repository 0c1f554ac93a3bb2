#pragma once
// The older binary document: a tree of named values stored as text, behind
// an 88-byte header, its data area optionally zlib-compressed. The loader
// copies (or inflates) the data area once and lets callers walk the tree by
// node records. Every size, offset and index from the file is checked: a
// document that does not hold together (or describes a tree far larger than
// its bytes, through shared child lists) is refused by readDocument, and a
// record that points outside the data area reads as an empty value without
// children. One thread at a time per loader.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace studio {

class BinDocLoader;

// A 16-byte node record inside the loader's data area (byte view: records
// sit at any offset). Obtain records only from the loader.
struct stExpBinNode {
    // 0 null, 1 false, 2 true, 3 object, 4 array, 5 string, 6 number.
    int getKind(BinDocLoader* loader) const;
    const char* getName(BinDocLoader* loader) const;
    // The value text; a string node whose text is "null" reads (and from
    // then on stays) empty.
    const char* getValue(BinDocLoader* loader) const;
    // 0 when the children do not fit in the node area.
    int getChildCount(BinDocLoader* loader) const;
    // The first child record, or null when there are none.
    stExpBinNode* getChildren(BinDocLoader* loader) const;

    std::int16_t objectIndex() const;
    std::int16_t attributeIndex() const;
    std::uint8_t byte4() const { return raw[4]; }
    std::uint32_t valueOffset() const;
    std::uint32_t childOffset() const;

    unsigned char raw[16];
};

class BinDocLoader {
public:
    static constexpr std::size_t kHeaderSize = 88;
    // Bound of the data area; older UI and armature documents are far
    // smaller.
    static constexpr std::uint32_t kMaxDataSize = 64u * 1024u * 1024u;
    // Child lists may be shared between records (or hold their own parent),
    // so a few kilobytes could describe a tree of billions of nodes. A
    // document is refused unless the tree it describes, counted as readers
    // walk it, holds no more nodes than its node area holds records, and
    // at most kMaxTreeNodes.
    static constexpr std::uint64_t kMaxTreeNodes = 1u << 19;

    BinDocLoader() = default;
    ~BinDocLoader() = default;
    BinDocLoader(const BinDocLoader&) = delete;
    BinDocLoader& operator=(const BinDocLoader&) = delete;

    // Reads a whole document of `size` bytes. True when the document was
    // read, or when this loader already holds one (it reads only once);
    // false with one log line for a document that does not hold together.
    bool readDocument(const unsigned char* buffer, std::size_t size);

    // Null until a document was read.
    stExpBinNode* getRootNode() { return _root; }

    // Checked views into the data area, for the node records.
    const char* stringAt(std::uint32_t offset);
    char* mutableStringAt(std::uint32_t offset);
    stExpBinNode* nodeAt(std::uint32_t offset, std::size_t count = 1);
    // The kind letter and name offset of attribute `attributeIndex` of
    // object descriptor `objectIndex`; false when outside the data area.
    bool attributeOf(int objectIndex, int attributeIndex, int* kind, std::uint32_t* nameOffset) const;
    // The name offset of object descriptor `objectIndex`.
    bool objectNameOf(int objectIndex, std::uint32_t* nameOffset) const;

    // The 16-byte records the node area holds.
    std::uint64_t recordCapacity() const;

private:
    // False when the tree below the root holds more than `limit` nodes or
    // a node that contains itself.
    bool treeWithin(std::uint64_t limit);
    bool fits(std::uint64_t offset, std::uint64_t length) const;
    std::uint32_t readU32(std::uint64_t offset) const;

    bool _loaded = false;
    std::vector<unsigned char> _data; // the data area and one closing NUL
    std::uint32_t _dataSize = 0;
    std::uint32_t _attributeArea = 0;
    std::uint32_t _nodeArea = 0;
    std::uint32_t _stringArea = 0;
    stExpBinNode* _root = nullptr;
};

} // namespace studio

#pragma once
// The interface of every node reader of a .csb layout. A reader writes its
// options table from the editor's XML object element into a flatbuffers
// builder, applies a table to a node, or makes a node from a table. The
// loader finds a reader through the object factory by the record's class
// name followed by "Reader", and lets it verify its own table before it
// applies it.

namespace flatbuffers {
class FlatBufferBuilder;
class Table;
class Verifier;
template <typename T> struct Offset;
} // namespace flatbuffers

namespace tinyxml2 {
class XMLElement;
}

namespace e2d {
class Node;
}

namespace studio {

class NodeReaderProtocol {
public:
    NodeReaderProtocol() = default;
    virtual ~NodeReaderProtocol() = default;

    virtual flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                      flatbuffers::FlatBufferBuilder* builder) = 0;
    virtual void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) = 0;
    // A new autoreleased node, or null.
    virtual e2d::Node* createNodeFromTable(const flatbuffers::Table* options) = 0;

    // Checks this reader's options table (and everything it reaches) in a
    // buffer from outside, with the verifier of that buffer. A reader that
    // cannot check its table refuses it.
    virtual bool verifyOptionsTable(flatbuffers::Verifier& /*verifier*/, const flatbuffers::Table* /*options*/) const
    {
        return false;
    }
};

} // namespace studio

#pragma once
// Reader of sprites (options table CsbSpriteOptions): the image is a local
// file or a sprite frame already in the sprite-frame cache, with blend
// factors, flips and a colour. Image names from the file must be relative
// names that stay inside the search paths.

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

namespace studio {

class SpriteReader : public e2d::Ref, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process.
    static SpriteReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // An empty sprite with the table applied.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    SpriteReader() = default;
    ~SpriteReader() override = default;
};

} // namespace studio

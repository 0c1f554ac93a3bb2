#pragma once
// Reader of tile map records (class "GameMap"): a TMX map from the file the
// record names, keeping the map's own size. A map whose visible layers hold
// tiles of no tile set gives a node carrying a label that names the layer;
// a missing file a plain node with the common properties (options table
// CsbGameMapOptions).

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

namespace studio {

class GameMapReader : public e2d::Ref, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process.
    static GameMapReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    GameMapReader() = default;
    ~GameMapReader() override = default;
};

} // namespace studio

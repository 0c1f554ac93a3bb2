#pragma once
// Reader of audio holder records (class "SimpleAudio"): the loader makes the
// holder node itself and asks this reader for the sound component, whose
// file, loop flag and name come from the table; the volume is kept in the
// table only (options table CsbComAudioOptions). Not registered with the
// object factory: the loader reaches it directly.

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

namespace studio {

class ComAudio;

class ComAudioReader : public e2d::Ref, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process.
    static ComAudioReader* getInstance();
    static void destroyInstance() {}

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    // Applies the common properties to the holder node.
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // Always null: holders are made by the loader.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // A new autoreleased sound component from the table, or null.
    ComAudio* createComponentFromTable(const flatbuffers::Table* options);

protected:
    ComAudioReader() = default;
    ~ComAudioReader() override = default;
};

} // namespace studio

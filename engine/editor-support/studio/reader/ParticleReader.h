#pragma once
// Reader of particle system records (class "Particle"): a particle system
// from the property list the record names, with its blend function, moving
// its particles with the emitter's group; a plain node with the common
// properties when the file is missing (options table CsbParticleOptions).

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

namespace studio {

class ParticleReader : public e2d::Ref, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process.
    static ParticleReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ParticleReader() = default;
    ~ParticleReader() override = default;
};

} // namespace studio

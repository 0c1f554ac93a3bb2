#pragma once
// Reader of particle system records (class "Particle"): a particle system
// from the property list the record names, with its blend function, moving
// its particles with the emitter's group; a plain node with the common
// properties when the file is missing (options table CsbParticleOptions).

#include "editor-support/studio/reader/ReaderMembers.h"

namespace studio {

class ParticleReader : public e2d::Ref, public NodeReaderProtocol {
    STUDIO_NODE_READER(ParticleReader);
};

} // namespace studio

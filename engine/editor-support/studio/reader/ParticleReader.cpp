/*
 * Turns a particle record into a node in two stages. createNodeFromTable decides from the file
 * data whether a particle system or a plain node is made, then hands it to applyOptionsTable,
 * which sets the blend function on a particle system only and leaves the common properties to
 * NodeReader. The same apply step therefore serves both kinds of node.
 */
#include "editor-support/studio/reader/ParticleReader.h"

#include "2d/particles/ParticleSystemQuad.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/CsbResourceNodes_generated.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/FileBlendOptions.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

namespace studio {

STUDIO_READER_REGISTERED(ParticleReader)

flatbuffers::Offset<flatbuffers::Table> ParticleReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    return buildFileAndBlendTable<csb::CsbParticleOptionsBuilder>(objectData, builder, false);
}

void ParticleReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    if (!node || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbParticleOptions*>(table);
    if (auto* particles = dynamic_cast<e2d::ParticleSystemQuad*>(node)) {
        // The blend function is optional in the table; without it the particle system keeps the
        // one it got from its file.
        if (const csb::CsbBlendFunc* blend = options->blendFunc()) {
            particles->setBlendFunc(
                e2d::BlendFunc{static_cast<GLenum>(blend->src()), static_cast<GLenum>(blend->dst())});
        }
    }
    NodeReader::getInstance()->applyOptionsTable(node,
                                                 reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

e2d::Node* ParticleReader::createNodeFromTable(const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const csb::CsbParticleOptions*>(table);
    const csb::CsbResourceData* resource = options ? options->fileNameData() : nullptr;
    const std::string path = resource ? CsbFile::text(resource->path()) : std::string();
    // The path has to pass the relative-name check before the file system is asked about it. An
    // empty path, another resource type or a missing file leads to the plain node below.
    if (resource && resource->resourceType() == 0 && !path.empty() && e2d::isSafeRelativeName(path) &&
        e2d::FileUtils::getInstance()->isFileExist(path)) {
        e2d::ParticleSystemQuad* particles = e2d::ParticleSystemQuad::create(path);
        if (particles) {
            applyOptionsTable(particles, table);
            particles->setPositionType(e2d::ParticleSystem::PositionType::GROUPED);
        }
        // A file that exists but yields no particle system gives null, not the plain node.
        return particles;
    }
    e2d::Node* node = e2d::Node::create();
    if (node) {
        applyOptionsTable(node, table);
    }
    return node;
}

bool ParticleReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbParticleOptions>(verifier, options);
}

} // namespace studio

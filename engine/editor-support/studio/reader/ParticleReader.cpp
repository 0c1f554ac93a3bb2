#include "editor-support/studio/reader/ParticleReader.h"

#include "2d/particles/ParticleSystemQuad.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/CsbResourceNodes_generated.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

namespace studio {

namespace {

} // namespace

STUDIO_READER_REGISTERED(ParticleReader)

flatbuffers::Offset<flatbuffers::Table> ParticleReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, builder);

    std::string path, plistFile;
    int blendSource = 1, blendDestination = 771;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string element = child->Name();
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            if (element == "FileData") {
                if (name == "Path") {
                    path = a->Value();
                } else if (name == "Plist") {
                    plistFile = a->Value();
                }
            } else if (element == "BlendFunc") {
                if (name == "Src") {
                    blendSource = std::atoi(a->Value());
                } else if (name == "Dst") {
                    blendDestination = std::atoi(a->Value());
                }
            }
        }
    }

    const auto pathText = builder->CreateString(path);
    const auto plistText = builder->CreateString(plistFile);
    const auto resource = csb::CreateCsbResourceData(*builder, pathText, plistText, 0);
    const csb::CsbBlendFunc blend(blendSource, blendDestination);
    csb::CsbParticleOptionsBuilder options(*builder);
    options.add_nodeOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(nodeOptions.o));
    options.add_fileNameData(resource);
    options.add_blendFunc(&blend);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void ParticleReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    if (!node || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbParticleOptions*>(table);
    if (auto* particles = dynamic_cast<e2d::ParticleSystemQuad*>(node)) {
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
    if (resource && resource->resourceType() == 0 && !path.empty() && e2d::isSafeRelativeName(path) &&
        e2d::FileUtils::getInstance()->isFileExist(path)) {
        e2d::ParticleSystemQuad* particles = e2d::ParticleSystemQuad::create(path);
        if (particles) {
            applyOptionsTable(particles, table);
            particles->setPositionType(e2d::ParticleSystem::PositionType::GROUPED);
        }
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

#include "editor-support/studio/reader/SpriteReader.h"

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

namespace studio {

namespace {

// The editor's resource kinds: local files are 0, sheet frames 1.
int resourceTypeOf(const std::string& type)
{
    CsbSerializer* serializer = CsbSerializer::getInstance();
    if (serializer) {
        return serializer->getResourceType(type);
    }
    return type == "Normal" || type == "Default" ? 0 : 1;
}

} // namespace

STUDIO_READER_REGISTERED(SpriteReader)

flatbuffers::Offset<flatbuffers::Table> SpriteReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder)
{
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, builder);

    std::string path, plistFile;
    int resourceType = 0;
    int blendSource = 1, blendDestination = 771;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string element = child->Name();
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            if (element == "FileData") {
                if (name == "Path") {
                    path = a->Value();
                } else if (name == "Type") {
                    resourceType = resourceTypeOf(a->Value());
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
        // A sheet frame's sprite sheet is listed in the converted layout's
        // root.
        if (element == "FileData" && resourceType == 1) {
            if (CsbSerializer* serializer = CsbSerializer::getInstance()) {
                serializer->addTexture(builder, plistFile);
            }
        }
    }

    const auto pathText = builder->CreateString(path);
    const auto plistText = builder->CreateString(plistFile);
    const auto resource = csb::CreateCsbResourceData(*builder, pathText, plistText, resourceType);
    const csb::CsbBlendFunc blend(blendSource, blendDestination);
    csb::CsbSpriteOptionsBuilder options(*builder);
    options.add_nodeOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(nodeOptions.o));
    options.add_fileNameData(resource);
    options.add_blendFunc(&blend);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void SpriteReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    if (!node || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbSpriteOptions*>(table);
    const csb::CsbWidgetOptions* nodeOptions = options->nodeOptions();
    NodeReader::getInstance()->applyOptionsTable(node, reinterpret_cast<const flatbuffers::Table*>(nodeOptions));

    auto* sprite = dynamic_cast<e2d::Sprite*>(node);
    if (!sprite) {
        return;
    }
    if (const csb::CsbResourceData* resource = options->fileNameData()) {
        const std::string path = CsbFile::text(resource->path());
        if (!path.empty() && e2d::isSafeRelativeName(path)) {
            if (resource->resourceType() == 0) {
                if (e2d::FileUtils::getInstance()->isFileExist(path)) {
                    sprite->setTexture(path);
                }
            } else if (resource->resourceType() == 1) {
                if (e2d::SpriteFrame* frame = e2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(path)) {
                    sprite->setSpriteFrame(frame);
                }
            }
        }
    }
    if (const csb::CsbBlendFunc* blend = options->blendFunc()) {
        sprite->setBlendFunc(e2d::BlendFunc{static_cast<GLenum>(blend->src()), static_cast<GLenum>(blend->dst())});
    }
    if (nodeOptions) {
        if (const csb::CsbColor* color = nodeOptions->color()) {
            if (color->a() != 255) {
                sprite->setOpacity(color->a());
            }
            if (color->r() != 255 || color->g() != 255 || color->b() != 255) {
                sprite->setColor(e2d::Color3B(color->r(), color->g(), color->b()));
            }
        }
        if (nodeOptions->flipX()) {
            sprite->setFlippedX(true);
        }
        if (nodeOptions->flipY()) {
            sprite->setFlippedY(true);
        }
    }
}

e2d::Node* SpriteReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::Sprite>(this, options);
}

bool SpriteReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbSpriteOptions>(verifier, options);
}

} // namespace studio

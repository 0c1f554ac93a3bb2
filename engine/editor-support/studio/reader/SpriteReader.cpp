/*
 * Turns a sprite's XML element into a CsbSpriteOptions table and applies such a table to a node.
 * Building is left to the shared file-and-blend builder. Applying runs the common node options
 * first and then lays image, blend factors, opacity, colour and flips over them, so the sprite's
 * own steps have the last word. Creation and verification bind shared templates to the sprite
 * types.
 */
#include "editor-support/studio/reader/SpriteReader.h"

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/reader/FileBlendOptions.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

namespace studio {

STUDIO_READER_REGISTERED(SpriteReader)

flatbuffers::Offset<flatbuffers::Table> SpriteReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder)
{
    return buildFileAndBlendTable<csb::CsbSpriteOptionsBuilder>(objectData, builder, true);
}

// The common node options are applied before the cast to Sprite, so a node of another class still
// receives them and then skips the sprite part.
void SpriteReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    if (!node || !table) {
        return;
    }
    // The cast is unchecked: the table must really be a CsbSpriteOptions table, the type
    // verifyOptionsTable tests for.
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
            // Type 0 names a texture file and type 1 a cached frame. With another type, a missing
            // file or an unknown frame the sprite keeps the image it has.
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
            // Channels at 255 are not written. For example r, g, b = 255 with a = 128 sets opacity
            // 128 and leaves the colour untouched.
            if (color->a() != 255) {
                sprite->setOpacity(color->a());
            }
            if (color->r() != 255 || color->g() != 255 || color->b() != 255) {
                sprite->setColor(e2d::Color3B(color->r(), color->g(), color->b()));
            }
        }
        // Flips are only switched on here; a false flag leaves the sprite's current state.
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

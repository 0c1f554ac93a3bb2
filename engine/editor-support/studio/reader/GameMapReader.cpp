/*
 * Turns tile map records into nodes and editor XML into their options tables. createNodeFromTable
 * has three outcomes: a plain node when the record names no usable file, the tile map when its
 * layers pass a check, and otherwise a node with an error label. The check reads the map
 * description through TMXMapInfo before the tiled map itself is built, so a map that fails it is
 * not instantiated. The common properties go through applyOptionsTable, which hands the nested
 * node options to NodeReader.
 */
#include "editor-support/studio/reader/GameMapReader.h"

#include "2d/text/Label.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/CsbResourceNodes_generated.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <tinyxml2.h>

#include <algorithm>
#include <new>
#include <string>

namespace studio {

namespace {

// Whether a visible layer holds a tile of one of the map's tile sets: a
// non-empty cell whose number (flip bits cleared) reaches the first number
// of some tile set, so the smallest first number decides.
bool layerHasTiles(const e2d::TMXLayerInfo* layer, const e2d::Vector<e2d::TMXTilesetInfo*>& tilesets)
{
    // With no tile set there is no first number to compare with, and at(0) below needs a non-empty
    // list.
    if (tilesets.empty() || !layer->_tiles) {
        return false;
    }
    std::uint32_t firstGid = tilesets.at(0)->_firstGid;
    for (const e2d::TMXTilesetInfo* tileset : tilesets) {
        firstGid = std::min(firstGid, tileset->_firstGid);
    }
    const std::size_t count = layer->getTileCount();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t gid = layer->_tiles[i];
        // With first numbers 5 and 40 the smallest is 5: a cell of 3 does not count, while a cell
        // of 7 ends the search. The bits outside the mask are dropped first, because a flipped
        // tile would otherwise look like a huge number and pass.
        if (gid != 0 && (gid & e2d::kTMXFlippedMask) >= firstGid) {
            return true;
        }
    }
    return false;
}

} // namespace

STUDIO_READER_REGISTERED(GameMapReader)

flatbuffers::Offset<flatbuffers::Table> GameMapReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder)
{
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, builder);

    std::string path, plistFile;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) != "FileData") {
            continue;
        }
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            if (name == "Path") {
                path = a->Value();
            } else if (name == "Plist") {
                plistFile = a->Value();
            }
        }
    }

    // The strings and the resource table are finished before the options builder opens, since
    // FlatBuffers does not allow nested building.
    const auto pathText = builder->CreateString(path);
    const auto plistText = builder->CreateString(plistFile);
    const auto resource = csb::CreateCsbResourceData(*builder, pathText, plistText, 0);
    csb::CsbGameMapOptionsBuilder options(*builder);
    options.add_nodeOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(nodeOptions.o));
    options.add_fileNameData(resource);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void GameMapReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    if (!node || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbGameMapOptions*>(table);
    NodeReader::getInstance()->applyOptionsTable(node,
                                                 reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

e2d::Node* GameMapReader::createNodeFromTable(const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const csb::CsbGameMapOptions*>(table);
    const csb::CsbResourceData* resource = options ? options->fileNameData() : nullptr;
    const std::string path = resource ? CsbFile::text(resource->path()) : std::string();
    // The order of the tests matters: the resource is checked for null before it is read, and the
    // file system is asked only about a name that passed the safe name check.
    if (!resource || resource->resourceType() != 0 || path.empty() || !e2d::isSafeRelativeName(path) ||
        !e2d::FileUtils::getInstance()->isFileExist(path)) {
        e2d::Node* node = e2d::Node::create();
        if (node) {
            // A null table is harmless here: applyOptionsTable returns at once and the node keeps
            // its defaults.
            applyOptionsTable(node, table);
        }
        return node;
    }

    // Every visible layer must hold a tile of a tile set; the first that
    // does not is named on the error node.
    bool valid = false;
    // It stays empty when the map description cannot be read or has no layers; valid is then still
    // false, and the label quotes an empty name.
    std::string layerName;
    if (e2d::TMXMapInfo* info = e2d::TMXMapInfo::create(path)) {
        for (const e2d::TMXLayerInfo* layer : info->getLayers()) {
            if (!layer->_visible) {
                // A hidden layer passes without a look at its tiles, so a map with hidden layers
                // only is still loaded.
                valid = true;
                continue;
            }
            // Each layer overwrites the result, which is sound because the loop stops at the first
            // failure: true after the loop means that the last layer and those before it passed.
            valid = layerHasTiles(layer, info->getTilesets());
            if (!valid) {
                layerName = layer->_name;
                break;
            }
        }
    }
    if (valid) {
        e2d::TMXTiledMap* map = e2d::TMXTiledMap::create(path);
        if (map) {
            // The map keeps its own size whatever the layout says.
            const e2d::Size size = map->getContentSize();
            applyOptionsTable(map, table);
            map->setContentSize(size);
        }
        return map;
    }
    e2d::Node* node = e2d::Node::create();
    e2d::Label* label = e2d::Label::create();
    if (!node || !label) {
        // Without a label the bare node is returned, before any options are applied; it is null if
        // the node itself could not be made.
        return node;
    }
    applyOptionsTable(node, table);
    label->setString("Some error of gid are in TMX Layer '" + layerName + "'");
    // The scale from the record is undone so that the label is shown at its normal size.
    node->setScale(1.0f);
    node->addChild(label);
    return node;
}

bool GameMapReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbGameMapOptions>(verifier, options);
}

} // namespace studio

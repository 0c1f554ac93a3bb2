/*
 * Fills a TextAtlas widget from three sources: a JSON object, a binary document node, or a
 * FlatBuffers table that buildOptionsTable makes from XML. On all three routes the text, image,
 * cell size and start character are brought together first and handed over in a single setProperty
 * call, so an unusable image also means that the text is not set. The JSON route applies the
 * common widget properties before the atlas and the colours after it. The table route applies the
 * common options after the atlas.
 */
#include "editor-support/studio/reader/TextAtlasReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbTextWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/TextWidgetSupport.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/widgets/TextAtlas.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace studio {

namespace {

} // namespace

STUDIO_READER_REGISTERED(TextAtlasReader)

void TextAtlasReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    // The class is tested before the base call, so a widget of another class gets no common
    // properties either.
    auto* atlas = dynamic_cast<e2d::ui::TextAtlas*>(widget);
    if (!atlas) {
        return;
    }
    WidgetReader::applyJsonProperties(widget, options);
    const std::string folder = TextWidgetSupport::uiFolder();
    JsonValueHelper* json = JsonValueHelper::getInstance();
    const rapidjson::Value& charMap = json->getMember(options, "charMapFileData");
    // A missing resourceType counts as 0, an image file.
    if (json->getInt(charMap, "resourceType", 0) == 0) {
        const char* path = json->getString(charMap, "path", "");
        // A missing path reads as an empty string and is stopped by the first test. The name is
        // checked before the folder is put in front of it, so the check covers exactly what the
        // JSON supplied.
        if (*path && e2d::isSafeRelativeName(path)) {
            atlas->setProperty(json->getString(options, "stringValue", "12345678"), folder + path,
                               json->getInt(options, "itemWidth", 24), json->getInt(options, "itemHeight", 32),
                               json->getString(options, "startCharMap", ""));
        }
    }
    applyJsonColorProperties(widget, options);
}

// Keys arrive one at a time in document order, while the atlas needs its values together. The
// callback therefore only stores them in locals, and the widget is set once after the loop.
void TextAtlasReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node)
{
    auto* atlas = dynamic_cast<e2d::ui::TextAtlas*>(widget);
    if (!atlas || !loader || !node) {
        return;
    }
    beginDocumentProperties(widget);
    std::string text, charMapFile, startCharMap;
    // No char map in the document: nothing of the atlas is set.
    int resourceType = -1;
    float itemWidth = 0, itemHeight = 0;
    eachDocumentKey(widget, loader, node, [&](const std::string& key, const std::string& value, stExpBinNode* child) {
        if (key == "stringValue") {
            text = value;
        } else if (key == "charMapFileData") {
            // The resource's children are read by position: name, plist,
            // type.
            resourceType =
                child->getChildCount(loader) >= 3 ? parseIntValue(child->getChildren(loader)[2].getValue(loader)) : 0;
            // An entry with fewer than three children has no type to read and counts as type 0, so
            // its path is still used as an image file.
            charMapFile = documentResourcePath(loader, child, resourceType);
        } else if (key == "itemWidth") {
            itemWidth = parseFloatValue(value);
        } else if (key == "itemHeight") {
            itemHeight = parseFloatValue(value);
        } else if (key == "startCharMap") {
            startCharMap = value;
        }
    });
    if (resourceType == 0 && !charMapFile.empty()) {
        // Cell sizes are parsed as floats and cut to whole numbers here: "24.7" becomes 24.
        atlas->setProperty(text, charMapFile, static_cast<int>(itemWidth), static_cast<int>(itemHeight), startCharMap);
    }
    endDocumentProperties(widget);
}

// FlatBuffers forbids creating strings or other tables while a table is being built. So the common
// options, the strings and the resource are all finished before the options builder is opened, and
// only their offsets are added afterwards.
flatbuffers::Offset<flatbuffers::Table> TextAtlasReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);

    // Kept when the element has no LabelText attribute.
    std::string text = "0123456789";
    std::string startCharMap;
    int itemWidth = 0, itemHeight = 0;
    std::string path, plistFile;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "LabelText") {
            text = a->Value();
        } else if (name == "CharWidth") {
            // atoi reads leading digits and gives 0 for text without any: "24" gives 24, "wide"
            // gives 0.
            itemWidth = std::atoi(a->Value());
        } else if (name == "CharHeight") {
            itemHeight = std::atoi(a->Value());
        } else if (name == "StartChar") {
            startCharMap = a->Value();
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "LabelAtlasFileImage_CNB") == 0) {
            TextWidgetSupport::readResource(child, &path, &plistFile);
        }
    }

    const auto pathText = builder->CreateString(path);
    const auto plistText = builder->CreateString(plistFile);
    // The type is written as 0 whatever plist name was read; 0 is also the one type
    // applyOptionsTable accepts.
    const auto resource = csb::CreateCsbResourceData(*builder, pathText, plistText, 0);
    const auto stringValue = builder->CreateString(text);
    const auto startChar = builder->CreateString(startCharMap);
    csb::CsbTextAtlasOptionsBuilder options(*builder);
    // The base builder returns an untyped table offset. Wrapping its raw value again changes only
    // the static type, not the position in the buffer.
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    options.add_charMapFileData(resource);
    options.add_stringValue(stringValue);
    options.add_startCharMap(startChar);
    options.add_itemWidth(itemWidth);
    options.add_itemHeight(itemHeight);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void TextAtlasReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    // dynamic_cast of a null pointer gives null, so a null from widgetOf ends in the same early
    // return as a widget of another class.
    auto* atlas = dynamic_cast<e2d::ui::TextAtlas*>(widgetOf(node, "TextAtlasReader"));
    if (!atlas || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbTextAtlasOptions*>(table);
    if (const csb::CsbResourceData* charMap = options->charMapFileData()) {
        const std::string path = CsbFile::text(charMap->path());
        // The tests run from cheap to costly, and the file system is asked last. If one fails, the
        // atlas part is skipped but the common options below still apply.
        if (charMap->resourceType() == 0 && !path.empty() && e2d::isSafeRelativeName(path) &&
            e2d::FileUtils::getInstance()->isFileExist(path)) {
            atlas->setProperty(CsbFile::text(options->stringValue()), path, options->itemWidth(), options->itemHeight(),
                               CsbFile::text(options->startCharMap()));
        }
    }
    WidgetReader::getInstance()->applyWidgetOptions(atlas, options->widgetOptions());
    // Comes after the common options so that nothing in them can undo it.
    atlas->ignoreContentAdaptWithSize(true);
}

e2d::Node* TextAtlasReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::TextAtlas>(this, options);
}

// Must name the same table type that applyOptionsTable casts to, since that cast checks nothing
// itself.
bool TextAtlasReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbTextAtlasOptions>(verifier, options);
}

} // namespace studio

/*
 * Fills a TextBMFont widget from a JSON object, a binary document node, or a FlatBuffers table
 * that buildOptionsTable makes from XML. Font file and text are separate calls on the widget, so a
 * font that cannot be used does not stop the text from being set. JSON and document input treat
 * the common properties as a frame around the label's own. The table route sets font and text
 * first and the common options afterwards.
 */
#include "editor-support/studio/reader/TextBMFontReader.h"

#include "2d/text/FontAtlasCache.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbTextWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/TextWidgetSupport.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/widgets/TextBMFont.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

namespace studio {

namespace {

} // namespace

STUDIO_READER_REGISTERED(TextBMFontReader)

void TextBMFontReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    // The class is tested before the base call, so a widget of another class is left entirely
    // alone.
    auto* label = dynamic_cast<e2d::ui::TextBMFont*>(widget);
    if (!label) {
        return;
    }
    WidgetReader::applyJsonProperties(widget, options);
    JsonValueHelper* json = JsonValueHelper::getInstance();
    const rapidjson::Value& fileNameData = json->getMember(options, "fileNameData");
    // Only type 0, which a missing resourceType also gives, names a font file. With another type
    // the label keeps its current font.
    if (json->getInt(fileNameData, "resourceType", 0) == 0) {
        const char* path = json->getString(fileNameData, "path", "");
        if (*path && e2d::isSafeRelativeName(path)) {
            // The check above covers the bare name from the JSON; the UI folder is added
            // afterwards.
            label->setFntFile(TextWidgetSupport::uiFolder() + path);
        }
    }
    label->setString(json->getString(options, "text", "Text Label"));
    applyJsonColorProperties(widget, options);
}

// Font and text do not depend on each other, so each key is applied as soon as it is met and the
// document's key order does not have to be known.
void TextBMFontReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node)
{
    auto* label = dynamic_cast<e2d::ui::TextBMFont*>(widget);
    if (!label || !loader || !node) {
        return;
    }
    beginDocumentProperties(widget);
    eachDocumentKey(widget, loader, node, [&](const std::string& key, const std::string& value, stExpBinNode* child) {
        if (key == "fileNameData") {
            // The third child holds the type. The count is tested first so that a shorter entry
            // does not read past its children; it counts as type 0.
            const int type =
                child->getChildCount(loader) >= 3 ? parseIntValue(child->getChildren(loader)[2].getValue(loader)) : 0;
            const std::string path = documentResourcePath(loader, child, type);
            if (type == 0) {
                label->setFntFile(path);
            }
        } else if (key == "text") {
            label->setString(value);
        }
    });
    endDocumentProperties(widget);
}

// Works in two phases, because FlatBuffers cannot create strings or nested tables while another
// table is open: first everything is read and written out as offsets, then the options table
// collects them.
flatbuffers::Offset<flatbuffers::Table> TextBMFontReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);

    std::string text = "Fnt Text Label";
    bool isLocalized = false;
    std::string path, plistFile;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "LabelText") == 0) {
            text = a->Value();
        } else if (std::strcmp(a->Name(), "IsLocalized") == 0) {
            isLocalized = xmlBool(a->Value());
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "LabelBMFontFile_CNB") == 0) {
            // Clearing both keeps a repeated element from mixing its values with those of the one
            // before.
            path.clear();
            plistFile.clear();
            TextWidgetSupport::readResource(child, &path, &plistFile);
        }
    }

    const auto pathText = builder->CreateString(path);
    const auto plistText = builder->CreateString(plistFile);
    // The type is written as 0, the one applyOptionsTable accepts for a font.
    const auto resource = csb::CreateCsbResourceData(*builder, pathText, plistText, 0);
    const auto textText = builder->CreateString(text);
    csb::CsbTextBMFontOptionsBuilder options(*builder);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    options.add_fileNameData(resource);
    options.add_text(textText);
    // The flag is stored beside the raw text; the text is not looked up until applyOptionsTable
    // runs, so the table can carry a key instead of words.
    options.add_isLocalized(isLocalized);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

// The order is font, text, common options, then the size mode. The text is set even when the font
// was refused.
void TextBMFontReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* label = dynamic_cast<e2d::ui::TextBMFont*>(widgetOf(node, "TextBMFontReader"));
    if (!label || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbTextBMFontOptions*>(table);
    if (const csb::CsbResourceData* font = options->fileNameData()) {
        const std::string path = CsbFile::text(font->path());
        // The order of the tests matters: the atlas is requested only for a relative name whose
        // file exists, and the font file is set only once that atlas could be had.
        if (font->resourceType() == 0 && !path.empty() && e2d::isSafeRelativeName(path) &&
            e2d::FileUtils::getInstance()->isFileExist(path) && e2d::FontAtlasCache::getFontAtlasFNT(path)) {
            label->setFntFile(path);
        }
    }
    label->setString(TextWidgetSupport::shownText(CsbFile::text(options->text()), options->isLocalized()));
    WidgetReader::getInstance()->applyWidgetOptions(label, options->widgetOptions());
    // Set last, so the common options cannot switch the label back to a fixed size.
    label->ignoreContentAdaptWithSize(true);
}

e2d::Node* TextBMFontReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::TextBMFont>(this, options);
}

// Checks for the table type that applyOptionsTable later assumes in its unchecked cast.
bool TextBMFontReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbTextBMFontOptions>(verifier, options);
}

} // namespace studio

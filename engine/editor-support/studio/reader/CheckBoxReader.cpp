#include "editor-support/studio/reader/CheckBoxReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "ui/widgets/CheckBox.h"

#include <tinyxml2.h>

#include <new>

namespace studio {

namespace {

using CheckLoader = void (e2d::ui::AbstractCheckButton::*)(const std::string&, e2d::ui::Widget::TextureType);

// The five images in the order of every road: JSON and document key, XML
// child, loading operation.
struct CheckImage {
    const char* key;
    const char* xmlChild;
    CheckLoader load;
};
const CheckImage checkImages[] = {
    {"backGroundBoxData", "NormalBackFileData", &e2d::ui::AbstractCheckButton::loadTextureBackGround},
    {"backGroundBoxSelectedData", "PressedBackFileData", &e2d::ui::AbstractCheckButton::loadTextureBackGroundSelected},
    {"frontCrossData", "NodeNormalFileData", &e2d::ui::AbstractCheckButton::loadTextureFrontCross},
    {"backGroundBoxDisabledData", "DisableBackFileData", &e2d::ui::AbstractCheckButton::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", "NodeDisableFileData", &e2d::ui::AbstractCheckButton::loadTextureFrontCrossDisabled},
};

} // namespace

STUDIO_READER_REGISTERED(CheckBoxReader)

int CheckBoxReader::resourceTypeOf(const std::string& type)
{
    return xmlResourceType(type);
}

void CheckBoxReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::applyJsonProperties(widget, options);
    auto* box = jsonTarget<e2d::ui::CheckBox>(widget, "CheckBoxReader", "a check box");
    if (!box) {
        return;
    }
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    for (const CheckImage& image : checkImages) {
        const rapidjson::Value& resource = json->getMember(options, image.key);
        const int type = json->getInt(resource, "resourceType", 0);
        (box->*image.load)(jsonResourcePath(resource, "path", type), textureTypeOf(type));
    }
    applyJsonColorProperties(widget, options);
}

void CheckBoxReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    auto* box = dynamic_cast<e2d::ui::CheckBox*>(widget);
    if (!box || !loader || !options) {
        return;
    }
    beginDocumentProperties(widget);
    const int count = options->getChildCount(loader);
    stExpBinNode* children = options->getChildren(loader);
    for (int i = 0; i < count; ++i) {
        stExpBinNode* child = &children[i];
        if (applyDocumentBasicKey(widget, loader, child) || applyDocumentColorKey(widget, loader, child)) {
            continue;
        }
        const std::string key = child->getName(loader);
        for (const CheckImage& image : checkImages) {
            if (key == image.key && child->getChildCount(loader) >= 3) {
                const int type = parseIntValue(child->getChildren(loader)[2].getValue(loader));
                (box->*image.load)(documentResourcePath(loader, child, type), textureTypeOf(type));
            }
        }
    }
    endDocumentProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> CheckBoxReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);
    bool selected = false, displayState = true;
    XmlResource images[5];
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "CheckedState") {
            selected = xmlBool(a->Value());
        } else if (name == "DisplayState") {
            displayState = xmlBool(a->Value());
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        for (std::size_t i = 0; i < 5; ++i) {
            if (name == checkImages[i].xmlChild) {
                images[i] = readXmlResource(child);
                const char* type = child->Attribute("Type");
                images[i].resourceType = resourceTypeOf(type ? type : "");
                registerXmlTexture(builder, images[i]);
            }
        }
    }
    flatbuffers::Offset<csb::CsbResourceData> written[5];
    for (std::size_t i = 0; i < 5; ++i) {
        written[i] = writeResource(builder, images[i]);
    }
    csb::CsbCheckBoxOptionsBuilder options(*builder);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    options.add_backGroundBoxData(written[0]);
    options.add_backGroundBoxSelectedData(written[1]);
    options.add_frontCrossData(written[2]);
    options.add_backGroundBoxDisabledData(written[3]);
    options.add_frontCrossDisabledData(written[4]);
    // Written even when false: the table's default is a selected box.
    builder->ForceDefaults(true);
    options.add_selectedState(selected);
    builder->ForceDefaults(false);
    options.add_displayState(displayState);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void CheckBoxReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* box = tableTarget<e2d::ui::CheckBox>(node, table, "CheckBoxReader", "a check box");
    if (!box) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbCheckBoxOptions*>(table);
    const csb::CsbResourceData* resources[] = {options->backGroundBoxData(), options->backGroundBoxSelectedData(),
                                               options->frontCrossData(), options->backGroundBoxDisabledData(),
                                               options->frontCrossDisabledData()};
    const csb::CsbResourceData* const* resource = resources;
    for (const CheckImage& image : checkImages) {
        std::string path;
        const int type = locateResource(*resource++, false, "CheckBoxReader image", &path);
        if (type >= 0) {
            (box->*image.load)(path, textureTypeOf(type));
        }
    }
    box->setSelected(options->selectedState());
    box->setBright(options->displayState());
    box->setEnabled(options->displayState());
    applyWidgetOptions(box, options->widgetOptions());
}

e2d::Node* CheckBoxReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::CheckBox>(this, options);
}

bool CheckBoxReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyWidgetTable<csb::CsbCheckBoxOptions>(verifier, options);
}

} // namespace studio

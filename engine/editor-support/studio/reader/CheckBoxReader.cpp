/*
 * Fills check boxes from JSON options, binary documents and options tables, and builds those
 * tables from XML. One list of five image slots drives all four roads: a slot ties a JSON or
 * document key and an XML element name to the loader for that image. The table roads work by
 * position, so the slot order must agree with the arrays in buildOptionsTable and
 * applyOptionsTable; a slot moved in one place alone would put images into the wrong state.
 */
#include "editor-support/studio/reader/CheckBoxReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "ui/widgets/CheckBox.h"

#include <tinyxml2.h>

#include <iterator>
#include <new>

namespace studio {

namespace {

// The five images of a check box.
const WidgetReader::ImageSlot<e2d::ui::AbstractCheckButton> checkImages[] = {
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
    // The common properties are already applied by now; the colour properties wait until the
    // images are loaded.
    loadJsonImages(box, options, std::begin(checkImages), std::end(checkImages));
    applyJsonColorProperties(widget, options);
}

void CheckBoxReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    auto* box = dynamic_cast<e2d::ui::CheckBox*>(widget);
    if (!box || !loader || !options) {
        return;
    }
    beginDocumentProperties(widget);
    eachDocumentKey(widget, loader, options,
                    [&](const std::string& key, const std::string& /*value*/, stExpBinNode* child) {
                        // The key's own text is ignored, because an image is described by the
                        // child node. The helper matches the key against the slots.
                        loadDocumentImage(box, checkImages, key, loader, child);
                    });
    endDocumentProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> CheckBoxReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);
    // An element without these attributes gives an unselected box in its normal display state.
    bool selected = false, displayState = true;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "CheckedState") {
            selected = xmlBool(a->Value());
        } else if (name == "DisplayState") {
            displayState = xmlBool(a->Value());
        }
    }
    // One entry for each slot of checkImages, in the same order. The images are written here,
    // before the options table is started, since FlatBuffers tables cannot be built inside one
    // another.
    flatbuffers::Offset<csb::CsbResourceData> written[5];
    writeXmlImages(objectData, builder, checkImages, written,
                   [this](const std::string& type) { return resourceTypeOf(type); });
    csb::CsbCheckBoxOptionsBuilder options(*builder);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    // The indexes follow the slots: 2 is the front cross, 3 the disabled background and 4 the
    // disabled cross.
    options.add_backGroundBoxData(written[0]);
    options.add_backGroundBoxSelectedData(written[1]);
    options.add_frontCrossData(written[2]);
    options.add_backGroundBoxDisabledData(written[3]);
    options.add_frontCrossDisabledData(written[4]);
    // Written even when false: the table's default is a selected box.
    builder->ForceDefaults(true);
    options.add_selectedState(selected);
    // Switched off again at once, so that later fields and other tables made with this builder go
    // back to leaving out default values.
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
    // Listed in slot order, since loadTableImages pairs each resource with the loader at the same
    // position. An image missing from the record is a null entry.
    const csb::CsbResourceData* resources[] = {options->backGroundBoxData(), options->backGroundBoxSelectedData(),
                                               options->frontCrossData(), options->backGroundBoxDisabledData(),
                                               options->frontCrossDisabledData()};
    loadTableImages(box, checkImages, resources, false, "CheckBoxReader image");
    // The selection comes from the record alone, so applying a table to an existing box replaces
    // the state it had.
    box->setSelected(options->selectedState());
    box->setBright(options->displayState());
    box->setEnabled(options->displayState());
    // The common options come last, and the display state is not set again after them, so they
    // have the final say where both touch the same property.
    applyWidgetOptions(box, options->widgetOptions());
}

e2d::Node* CheckBoxReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::CheckBox>(this, options);
}

bool CheckBoxReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    // Needed before applyOptionsTable, whose cast takes the table's type on trust.
    return verifyWidgetTable<csb::CsbCheckBoxOptions>(verifier, options);
}

} // namespace studio

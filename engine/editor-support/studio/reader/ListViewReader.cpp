/*
 * Turns list view descriptions into live list views along three routes: JSON options, a binary
 * document tree and an options table compiled from the editor's XML. The first two hand the widget
 * to the scroll-view reader, then set direction, gravity and item margin from plain numbers. On
 * the third, buildOptionsTable writes the table and applyOptionsTable later reads it back, reusing
 * the panel steps because the table begins with the panel's fields. That table keeps direction and
 * alignment as the editor's words, so their meaning is settled only when it is applied.
 */
#include "editor-support/studio/reader/ListViewReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/PanelOptionsTable.h"
#include "ui/scrolling/ListView.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>

namespace studio {

namespace {

using Gravity = e2d::ui::ListView::Gravity;
using Direction = e2d::ui::ScrollView::Direction;

} // namespace

STUDIO_READER_REGISTERED(ListViewReader)

void ListViewReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    // The scroll-view step runs before the type check, so a widget that is not a list view still
    // goes through it and only the list's own three settings are skipped.
    ScrollViewReader::applyJsonProperties(widget, options);
    auto* list = jsonTarget<e2d::ui::ListView>(widget, "ListViewReader", "a list view");
    if (!list) {
        return;
    }
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    // The direction is read as a float and cut to an integer before the cast, so 1.0 selects
    // enumerator 1. The casts here check no range.
    list->setDirection(static_cast<Direction>(static_cast<int>(json->getFloat(options, "direction", 2))));
    list->setGravity(static_cast<Gravity>(json->getInt(options, "gravity", 3)));
    list->setItemsMargin(json->getFloat(options, "itemMargin", 0));
}

// Differs from the JSON route for missing keys: nothing is written for them, so the list keeps its
// present direction, gravity or margin. Each value is applied as soon as it is met, which lets the
// last of several equal keys win.
void ListViewReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    ScrollViewReader::applyDocumentProperties(widget, loader, options);
    auto* list = dynamic_cast<e2d::ui::ListView*>(widget);
    if (!list || !loader || !options) {
        return;
    }
    const int count = options->getChildCount(loader);
    stExpBinNode* children = options->getChildren(loader);
    for (int i = 0; i < count; ++i) {
        const std::string key = children[i].getName(loader);
        const std::string value = children[i].getValue(loader);
        if (key == "direction") {
            list->setDirection(static_cast<Direction>(parseIntValue(value)));
        } else if (key == "gravity") {
            list->setGravity(static_cast<Gravity>(parseIntValue(value)));
        } else if (key == "itemMargin") {
            list->setItemsMargin(parseFloatValue(value));
        }
    }
}

flatbuffers::Offset<flatbuffers::Table> ListViewReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    // The common options form a table of their own and have to be finished before the list's table
    // is started, as FlatBuffers does not allow tables to be built inside one another. The call
    // names WidgetReader so that the result is the bare common table, which addPanelFields then
    // links in.
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);
    const PanelXml panel = readPanelXml(objectData, false, builder);
    // These values go into the table when the XML is silent: an object without InnerNodeSize gets
    // an inner size of 200 by 300.
    float innerWidth = 200, innerHeight = 300;
    bool bounce = false;
    int itemMargin = 0;
    std::string directionType, horizontalType, verticalType;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "DirectionType") {
            directionType = a->Value();
        } else if (name == "HorizontalType") {
            horizontalType = a->Value();
        } else if (name == "VerticalType") {
            verticalType = a->Value();
        } else if (name == "IsBounceEnabled") {
            bounce = xmlBool(a->Value());
        } else if (name == "ItemMargin") {
            // The margin is a whole number in the table, so "12.7" is stored as 12.
            itemMargin = std::atoi(a->Value());
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) == "InnerNodeSize") {
            readXmlPair(child, "Width", "Height", &innerWidth, &innerHeight);
        }
    }
    // The image table and the three strings must exist before the options builder below is opened;
    // creating one while it is open breaks FlatBuffers' nesting rule.
    const auto image = writePanelImage(builder, panel);
    const auto directionTypeText = builder->CreateString(directionType);
    const auto horizontalTypeText = builder->CreateString(horizontalType);
    const auto verticalTypeText = builder->CreateString(verticalType);
    const csb::CsbSize innerSize(innerWidth, innerHeight);
    csb::CsbListViewOptionsBuilder options(*builder);
    addPanelFields(options, widgetOptions, image, panel);
    options.add_innerSize(&innerSize);
    options.add_bounceEnabled(bounce);
    options.add_itemMargin(itemMargin);
    options.add_directionType(directionTypeText);
    options.add_horizontalType(horizontalTypeText);
    options.add_verticalType(verticalTypeText);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void ListViewReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* list = tableTarget<e2d::ui::ListView>(node, table, "ListViewReader", "a list view");
    if (!list) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbListViewOptions*>(table);
    // The first twelve fields are the panel's.
    const auto* panel = reinterpret_cast<const csb::CsbLayoutOptions*>(table);
    // Reading the table as panel options works because FlatBuffers finds a field by its slot
    // number, and the leading slots mean the same in both types. Inserting a field before them in
    // either type would break this call and applyPanelSize.
    applyPanelTable(list, panel);
    const csb::CsbSize* inner = options->innerSize();
    list->setInnerContainerSize(inner ? e2d::Size(inner->width(), inner->height()) : e2d::Size(0, 0));
    list->setBounceEnabled(options->bounceEnabled());

    const std::string directionType = CsbFile::text(options->directionType());
    // No direction text means a horizontal list, whose gravity comes from the vertical alignment;
    // "Vertical" takes it from the horizontal one. For example, "Vertical" with "Align_Right"
    // gives a vertical list with gravity RIGHT. A word not matched here leaves the list's current
    // setting alone.
    if (directionType.empty()) {
        list->setDirection(Direction::HORIZONTAL);
        const std::string vertical = CsbFile::text(options->verticalType());
        if (vertical.empty()) {
            list->setGravity(Gravity::TOP);
        } else if (vertical == "Align_Bottom") {
            list->setGravity(Gravity::BOTTOM);
        } else if (vertical == "Align_VerticalCenter") {
            list->setGravity(Gravity::CENTER_VERTICAL);
        }
    } else if (directionType == "Vertical") {
        list->setDirection(Direction::VERTICAL);
        const std::string horizontal = CsbFile::text(options->horizontalType());
        if (horizontal.empty()) {
            list->setGravity(Gravity::LEFT);
        } else if (horizontal == "Align_Right") {
            list->setGravity(Gravity::RIGHT);
        } else if (horizontal == "Align_HorizontalCenter") {
            list->setGravity(Gravity::CENTER_HORIZONTAL);
        }
    }
    list->setItemsMargin(static_cast<float>(options->itemMargin()));
    // The common options go between the two panel steps: applyPanelSize has to come after them.
    applyWidgetOptions(list, options->widgetOptions());
    applyPanelSize(list, panel);
}

e2d::Node* ListViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::ListView>(this, options);
}

bool ListViewReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    // Has to name the same table type that applyOptionsTable casts to, since that cast does no
    // checking itself.
    return verifyWidgetTable<csb::CsbListViewOptions>(verifier, options);
}

} // namespace studio

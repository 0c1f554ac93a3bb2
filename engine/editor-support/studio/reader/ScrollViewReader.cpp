/*
 * Fills scroll views from JSON, from the older binary document or from a flatbuffers table, and
 * writes that table from the editor's XML. The JSON and document roads run the panel reader first
 * and then add the inner size, direction and bouncing. The table road calls the panel helpers
 * itself, reading the same table as a panel's, so the panel fields must stay at the front of
 * CsbScrollViewOptions. Each road has its own defaults for missing values.
 */
#include "editor-support/studio/reader/ScrollViewReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/reader/PanelOptionsTable.h"
#include "ui/scrolling/ScrollView.h"

#include <tinyxml2.h>

#include <new>

namespace studio {

STUDIO_READER_REGISTERED(ScrollViewReader)

void ScrollViewReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    LayoutReader::applyJsonProperties(widget, options);
    auto* view = jsonTarget<e2d::ui::ScrollView>(widget, "ScrollViewReader", "a scroll view");
    if (!view) {
        return;
    }
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    // A missing side counts as 200, so a record with only innerWidth 500 gives an inner container
    // of 500 by 200.
    view->setInnerContainerSize(
        e2d::Size(json->getFloat(options, "innerWidth", 200), json->getFloat(options, "innerHeight", 200)));
    // The direction is read as a float and cut to an integer before the cast; a record without one
    // gets 1, the number buildOptionsTable writes for "Vertical".
    view->setDirection(
        static_cast<e2d::ui::ScrollView::Direction>(static_cast<int>(json->getFloat(options, "direction", 1))));
    view->setBounceEnabled(json->getBool(options, "bounceEnable", false));
}

void ScrollViewReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    // The panel reader sees the same options first; the loop below picks out the scroll view's own
    // keys and passes over the rest.
    LayoutReader::applyDocumentProperties(widget, loader, options);
    auto* view = dynamic_cast<e2d::ui::ScrollView*>(widget);
    if (!view || !loader || !options) {
        return;
    }
    // Width and height arrive as separate keys in no fixed order, so they are collected here and
    // set together after the loop. A side whose key is absent stays 0.
    float innerWidth = 0, innerHeight = 0;
    const int count = options->getChildCount(loader);
    stExpBinNode* children = options->getChildren(loader);
    for (int i = 0; i < count; ++i) {
        const std::string key = children[i].getName(loader);
        const std::string value = children[i].getValue(loader);
        if (key == "innerWidth") {
            innerWidth = parseFloatValue(value);
        } else if (key == "innerHeight") {
            innerHeight = parseFloatValue(value);
        } else if (key == "direction") {
            view->setDirection(static_cast<e2d::ui::ScrollView::Direction>(parseIntValue(value)));
        } else if (key == "bounceEnable") {
            view->setBounceEnabled(parseBoolValue(value));
        }
    }
    view->setInnerContainerSize(e2d::Size(innerWidth, innerHeight));
}

flatbuffers::Offset<flatbuffers::Table> ScrollViewReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);
    // The helper gets the builder too, so it has to run before the scroll view's table is started.
    const PanelXml panel = readPanelXml(objectData, true, builder);
    // Values used when the XML leaves something out: an inner size of 200 by 300, no bouncing, and
    // a bar that hides itself after 0.2 seconds.
    float innerWidth = 200, innerHeight = 300, autoHideTime = 0.2f;
    int direction = 0;
    bool bounce = false, barEnabled = true, barAutoHide = true;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const std::string value = a->Value();
        // These numbers go into the table and are later cast straight to ScrollView::Direction, so
        // they must agree with that enum. A missing or unknown name leaves 0.
        if (name == "ScrollDirectionType") {
            if (value == "Vertical") {
                direction = 1;
            } else if (value == "Horizontal") {
                direction = 2;
            } else if (value == "Vertical_Horizontal") {
                direction = 3;
            }
        } else if (name == "IsBounceEnabled") {
            bounce = xmlBool(a->Value());
        } else if (name == "BarEnabled") {
            barEnabled = xmlBool(a->Value());
        } else if (name == "BarAutoHide") {
            barAutoHide = xmlBool(a->Value());
        } else if (name == "BarAutoHideTime") {
            autoHideTime = xmlFloat(a->Value());
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) == "InnerNodeSize") {
            readXmlPair(child, "Width", "Height", &innerWidth, &innerHeight);
        }
    }
    // The image record is a table of its own and must be complete before the options builder below
    // opens; only its offset is stored there.
    const auto image = writePanelImage(builder, panel);
    const csb::CsbSize innerSize(innerWidth, innerHeight);
    csb::CsbScrollViewOptionsBuilder options(*builder);
    addPanelFields(options, widgetOptions, image, panel);
    options.add_innerSize(&innerSize);
    options.add_direction(direction);
    options.add_bounceEnabled(bounce);
    // The bar settings are kept in the table although applyOptionsTable does not read them back.
    options.add_scrollBarEnabled(barEnabled);
    options.add_scrollBarAutoHide(barAutoHide);
    options.add_scrollBarAutoHideTime(autoHideTime);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void ScrollViewReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* view = tableTarget<e2d::ui::ScrollView>(node, table, "ScrollViewReader", "a scroll view");
    if (!view) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbScrollViewOptions*>(table);
    // The first twelve fields are the panel's.
    const auto* panel = reinterpret_cast<const csb::CsbLayoutOptions*>(table);
    // Panel fields go in before the scroll view's own, and the common widget options follow after
    // both.
    applyPanelTable(view, panel);
    const csb::CsbSize* inner = options->innerSize();
    // A table without an inner size sets it to 0 by 0; the defaults of 200 by 300 belong to the
    // XML side and are already written into tables built here.
    view->setInnerContainerSize(inner ? e2d::Size(inner->width(), inner->height()) : e2d::Size(0, 0));
    view->setDirection(static_cast<e2d::ui::ScrollView::Direction>(options->direction()));
    view->setBounceEnabled(options->bounceEnabled());
    // Layouts never show the scroll bar, whatever the editor stored.
    view->setScrollBarEnabled(false);
    applyWidgetOptions(view, options->widgetOptions());
    // The panel size is applied as the last step, after the common widget options, so keep it
    // behind any call that may change the view's size.
    applyPanelSize(view, panel);
}

e2d::Node* ScrollViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::ScrollView>(this, options);
}

bool ScrollViewReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyWidgetTable<csb::CsbScrollViewOptions>(verifier, options);
}

} // namespace studio

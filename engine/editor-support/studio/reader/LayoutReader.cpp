/*
 * Fills panels from JSON, from the binary document and from options tables, and converts editor
 * XML into those tables. Besides the common widget properties it handles clipping, background
 * colours, the background image with its nine-slice insets and, outside the table road, the layout
 * type. The XML road runs in two stages: readPanelXml gathers everything into a PanelXml, then the
 * image and the fields are written to the builder. The table road runs in three: applyPanelTable
 * for the panel's look, applyWidgetOptions for the common options and applyPanelSize for the final
 * size.
 */
#include "editor-support/studio/reader/LayoutReader.h"

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/PanelOptionsTable.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"
#include "ui/scrolling/ScrollView.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>

namespace studio {

namespace {

// A colour missing from the table reads as black.
e2d::Color3B rgbOf(const csb::CsbColor* color)
{
    return color ? e2d::Color3B(color->r(), color->g(), color->b()) : e2d::Color3B(0, 0, 0);
}

e2d::Color3B jsonRgb(const rapidjson::Value& options, const char* r, const char* g, const char* b,
                     const e2d::Color3B& defaults)
{
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    // The cast keeps the low eight bits, so a channel of 300 becomes 44 and one of -1 becomes 255.
    // Each missing channel takes the matching channel of the defaults.
    return e2d::Color3B(static_cast<std::uint8_t>(json->getInt(options, r, defaults.r)),
                        static_cast<std::uint8_t>(json->getInt(options, g, defaults.g)),
                        static_cast<std::uint8_t>(json->getInt(options, b, defaults.b)));
}

} // namespace

STUDIO_READER_REGISTERED(LayoutReader)

void LayoutReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::applyJsonProperties(widget, options);
    auto* panel = jsonTarget<e2d::ui::Layout>(widget, "LayoutReader", "a panel");
    if (!panel) {
        return;
    }
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    panel->setClippingEnabled(json->getBool(options, "clipAble", false));
    const bool scale9 = json->getBool(options, "backGroundScale9Enable", false);
    panel->setBackGroundImageScale9Enabled(scale9);

    // Each panel class has its own colours when the file gives none.
    e2d::Color3B single(150, 200, 255), start(255, 255, 255), end(150, 200, 255);
    // The first matching cast decides, so a class that derives from another one in this chain must
    // be tested before its base. A plain panel matches none and keeps the blue colours above; the
    // start colour is white for every class.
    if (dynamic_cast<e2d::ui::PageView*>(panel)) {
        single = e2d::Color3B(150, 150, 100);
        end = e2d::Color3B(255, 150, 100);
    } else if (dynamic_cast<e2d::ui::ListView*>(panel)) {
        single = e2d::Color3B(150, 150, 255);
        end = e2d::Color3B(150, 150, 255);
    } else if (dynamic_cast<e2d::ui::ScrollView*>(panel)) {
        single = e2d::Color3B(255, 150, 100);
        end = e2d::Color3B(255, 150, 100);
    }
    // The class colours fill gaps channel by channel: a page view whose file gives only bgColorR
    // as 200 ends up with (200, 150, 100).
    single = jsonRgb(options, "bgColorR", "bgColorG", "bgColorB", single);
    start = jsonRgb(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", start);
    end = jsonRgb(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", end);

    panel->setBackGroundColorVector(
        e2d::Vec2(json->getFloat(options, "vectorX", 0), json->getFloat(options, "vectorY", -0.5f)));
    const int opacity = json->getInt(options, "bgColorOpacity", 100);
    panel->setBackGroundColorType(
        static_cast<e2d::ui::Layout::BackGroundColorType>(json->getInt(options, "colorType", 1)));
    // The overload with two colours sets the gradient's ends and the one with a single colour sets
    // the solid fill. Both are given whatever the colour type, so the panel has its values if the
    // type is changed later.
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(single);
    panel->setBackGroundColorOpacity(static_cast<std::uint8_t>(opacity));

    const NamedImage background = jsonImage(options, "backGroundImageData");
    panel->setBackGroundImage(background.path, background.type);
    if (scale9) {
        panel->setBackGroundImageCapInsets(jsonCapInsets(options, 1));
    }
    // The type is touched only when the file has the key; otherwise the panel keeps the layout
    // type it was made with.
    if (json->hasMember(options, "layoutType")) {
        panel->setLayoutType(static_cast<e2d::ui::Layout::Type>(json->getInt(options, "layoutType", 0)));
    }
    // The background image takes the panel's own tint.
    panel->setBackGroundImageColor(jsonRgb(options, "colorR", "colorG", "colorB", e2d::Color3B::WHITE));
    // The panel's own opacity is also given to the background image, fully opaque when the file
    // has none.
    panel->setBackGroundImageOpacity(static_cast<std::uint8_t>(json->getInt(options, "opacity", 255)));
    applyJsonColorProperties(widget, options);
}

void LayoutReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    WidgetReader::applyDocumentProperties(widget, loader, options);
    auto* panel = dynamic_cast<e2d::ui::Layout*>(widget);
    if (!panel || !loader || !options) {
        return;
    }
    beginDocumentProperties(widget);
    // Colours and vector start at zero here, so a channel without a key ends up 0; the class
    // colours of the JSON road are not used.
    int single[3] = {0, 0, 0}, start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    float vectorX = 0, vectorY = 0;
    e2d::Rect capInsets(0, 0, 0, 0);
    int layoutType = 0;
    // The opacity starts from the panel's present value, so a document without the key leaves it
    // unchanged.
    int opacity = panel->getBackGroundColorOpacity();
    eachDocumentKey(
        widget, loader, options, [&](const std::string& key, const std::string& value, stExpBinNode* child) {
            if (readDocumentCapInset(key, value, &capInsets)) {
                return;
            }
            const char* channels[] = {"bgColorR",      "bgColorG",    "bgColorB",    "bgStartColorR", "bgStartColorG",
                                      "bgStartColorB", "bgEndColorR", "bgEndColorG", "bgEndColorB"};
            int* targets[] = {&single[0], &single[1], &single[2], &start[0], &start[1],
                              &start[2],  &end[0],    &end[1],    &end[2]};
            bool channel = false;
            // The two arrays run in parallel: entry 4, "bgStartColorG", is stored in start[1]. A
            // new name must get its target at the same position, and the bound of 9 must follow.
            for (int c = 0; c < 9; ++c) {
                if (key == channels[c]) {
                    *targets[c] = parseIntValue(value);
                    channel = true;
                }
            }
            if (channel) {
                return;
            }
            if (key == "adaptScreen") {
                // This flag is kept on the reader and is not passed to the panel here.
                _isAdaptScreen = parseBoolValue(value);
            } else if (key == "clipAble") {
                panel->setClippingEnabled(parseBoolValue(value));
            } else if (key == "backGroundScale9Enable") {
                panel->setBackGroundImageScale9Enabled(parseBoolValue(value));
            } else if (key == "vectorX") {
                vectorX = parseFloatValue(value);
            } else if (key == "vectorY") {
                vectorY = parseFloatValue(value);
            } else if (key == "bgColorOpacity") {
                opacity = parseIntValue(value);
            } else if (key == "colorType") {
                panel->setBackGroundColorType(static_cast<e2d::ui::Layout::BackGroundColorType>(parseIntValue(value)));
            } else if (key == "backGroundImageData") {
                // When no image is found, the panel keeps the background it already has.
                if (const NamedImage named = documentImage(loader, child); named.found) {
                    panel->setBackGroundImage(named.path, named.type);
                }
            } else if (key == "layoutType") {
                layoutType = parseIntValue(value);
            }
        });
    auto rgb = [](const int* c) {
        return e2d::Color3B(static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                            static_cast<std::uint8_t>(c[2]));
    };
    // The channels come as separate keys in no fixed order, so the colours are put together only
    // after the whole walk.
    panel->setBackGroundColor(rgb(start), rgb(end));
    panel->setBackGroundColor(rgb(single));
    panel->setBackGroundColorVector(e2d::Vec2(vectorX, vectorY));
    panel->setBackGroundColorOpacity(static_cast<std::uint8_t>(opacity));
    // The tint and the opacity come from the reader's own members, which this walk does not set;
    // they have to hold this widget's values by now.
    panel->setBackGroundImageColor(_color);
    panel->setBackGroundImageOpacity(static_cast<std::uint8_t>(_opacity));
    // The panel is asked because the flag was set on it during the walk, wherever its key stood
    // among the others.
    if (panel->isBackGroundImageScale9Enabled()) {
        panel->setBackGroundImageCapInsets(capInsets);
    }
    // Unlike the JSON road, this sets the type even when the key is absent, and it is then 0.
    panel->setLayoutType(static_cast<e2d::ui::Layout::Type>(layoutType));
    endDocumentProperties(widget);
}

LayoutReader::PanelXml LayoutReader::readPanelXml(const tinyxml2::XMLElement* objectData, bool scale9LastWins,
                                                  flatbuffers::FlatBufferBuilder* builder)
{
    PanelXml panel;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        if (name == "ClipAble") {
            panel.clipEnabled = xmlBool(value);
        } else if (name == "ComboBoxIndex") {
            panel.colorType = std::atoi(value);
        } else if (name == "BackColorAlpha") {
            panel.bgColorOpacity = xmlByte(value);
        } else if (name == "Scale9Enable") {
            // This matters when the attribute occurs more than once: for "True" followed by
            // "False", last-wins gives false, while the other mode keeps true, since there a later
            // "False" is ignored.
            if (scale9LastWins) {
                panel.scale9Enabled = xmlBool(value);
            } else if (xmlBool(value)) {
                panel.scale9Enabled = true;
            }
        } else {
            // Any attribute not matched above is offered to the inset reader, so the insets need
            // no branches of their own.
            readXmlCapInset(name, value, &panel.capInsets);
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        if (name == "Size") {
            // The size is taken as the nine-slice size only. The test works because the attributes
            // are read before the children; without nine-slice this element is skipped here and
            // the size stays at its default.
            if (panel.scale9Enabled) {
                readXmlPair(child, "X", "Y", &panel.scale9Width, &panel.scale9Height);
            }
        } else if (name == "SingleColor") {
            // The present colour is passed in as the starting value for the read, and the result
            // replaces it.
            panel.bgColor = readXmlColor(child, panel.bgColor, false);
        } else if (name == "FirstColor") {
            panel.bgStartColor = readXmlColor(child, panel.bgStartColor, false);
        } else if (name == "EndColor") {
            panel.bgEndColor = readXmlColor(child, panel.bgEndColor, false);
        } else if (name == "ColorVector") {
            readXmlPair(child, "ScaleX", "ScaleY", &panel.colorVector.x, &panel.colorVector.y);
        } else if (name == "FileData") {
            panel.image = readXmlResource(child);
            // The texture is registered while the XML is read, so a caller of this method needs no
            // separate step for it.
            registerXmlTexture(builder, panel.image);
        }
    }
    return panel;
}

flatbuffers::Offset<csb::CsbResourceData> LayoutReader::writePanelImage(flatbuffers::FlatBufferBuilder* builder,
                                                                        const PanelXml& panel)
{
    // This writes into the builder, so it has to run before the caller opens its options table.
    return writeResource(builder, panel.image);
}

flatbuffers::Offset<flatbuffers::Table> LayoutReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);
    // With false, one "True" among repeated nine-slice attributes is enough to switch it on.
    const PanelXml panel = readPanelXml(objectData, false, builder);
    const auto image = writePanelImage(builder, panel);
    csb::CsbLayoutOptionsBuilder options(*builder);
    // The common options and the image are finished by now and enter the table as offsets; the
    // other fields come straight from the PanelXml.
    addPanelFields(options, widgetOptions, image, panel);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void LayoutReader::applyPanelTable(e2d::ui::Layout* panel, const csb::CsbLayoutOptions* options)
{
    panel->setClippingEnabled(options->clipEnabled());
    panel->setBackGroundImageScale9Enabled(options->backGroundScale9Enabled());
    const csb::CsbColorVector* vector = options->colorVector();
    // A missing vector becomes (0, 0), which differs from the (0, -0.5) default of the JSON road.
    panel->setBackGroundColorVector(vector ? e2d::Vec2(vector->vectorX(), vector->vectorY()) : e2d::Vec2(0, 0));
    panel->setBackGroundColorType(static_cast<e2d::ui::Layout::BackGroundColorType>(options->colorType()));
    panel->setBackGroundColor(rgbOf(options->bgStartColor()), rgbOf(options->bgEndColor()));
    panel->setBackGroundColor(rgbOf(options->bgColor()));
    panel->setBackGroundColorOpacity(options->bgColorOpacity());

    std::string path;
    const int type = locateResource(options->backGroundImageData(), false, "LayoutReader background image", &path);
    // A negative type means there is no image to set, and the panel keeps the background it has.
    if (type >= 0) {
        panel->setBackGroundImage(path, textureTypeOf(type));
    }
    if (const csb::CsbWidgetOptions* common = options->widgetOptions()) {
        const csb::CsbColor* color = common->color();
        // A missing panel tint becomes white, which leaves colours unchanged, whereas the
        // background colours above fall back to black. Without common options, neither tint nor
        // opacity is touched.
        panel->setColor(color ? e2d::Color3B(color->r(), color->g(), color->b()) : e2d::Color3B::WHITE);
        panel->setOpacity(common->alpha());
    }
}

void LayoutReader::applyPanelSize(e2d::ui::Layout* panel, const csb::CsbLayoutOptions* options)
{
    // The nine-slice size wins over the common one: with 200 by 80 for nine-slice and 100 by 40 in
    // the common options, the panel becomes 200 by 80 when the flag is on and 100 by 40 when it is
    // off.
    if (options->backGroundScale9Enabled()) {
        if (const csb::CsbCapInsets* insets = options->capInsets()) {
            panel->setBackGroundImageCapInsets(e2d::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        }
        const csb::CsbSize* size = options->scale9Size();
        panel->setContentSize(size ? e2d::Size(size->width(), size->height()) : e2d::Size(0, 0));
    } else if (!panel->isIgnoreContentAdaptWithSize()) {
        const csb::CsbWidgetOptions* common = options->widgetOptions();
        const csb::CsbSize* size = common ? common->size() : nullptr;
        panel->setContentSize(size ? e2d::Size(size->width(), size->height()) : e2d::Size(0, 0));
    }
}

void LayoutReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* panel = tableTarget<e2d::ui::Layout>(node, table, "LayoutReader", "a panel");
    if (!panel) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbLayoutOptions*>(table);
    applyPanelTable(panel, options);
    applyWidgetOptions(panel, options->widgetOptions());
    // The size goes last so that the common options cannot overwrite it, and so that the test of
    // the panel's size mode sees the state those options leave.
    applyPanelSize(panel, options);
}

e2d::Node* LayoutReader::createNodeFromTable(const flatbuffers::Table* options)
{
    // The new panel is filled through this reader's own applyOptionsTable, so a created panel and
    // an existing one get the same treatment.
    return createApplied<e2d::ui::Layout>(this, options);
}

bool LayoutReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyWidgetTable<csb::CsbLayoutOptions>(verifier, options);
}

} // namespace studio

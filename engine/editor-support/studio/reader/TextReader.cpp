/*
 * Fills a Text widget from a JSON object, a binary document node, or a FlatBuffers table that
 * buildOptionsTable makes from XML. While reading XML, XmlTextFont and XmlTextEffects each pick
 * out the attributes and elements they know, and the reader handles what is left. The table route
 * sets the text's own properties first and the common options afterwards, then corrects colour and
 * size, because both have a special meaning for a text. Steps after the common options therefore
 * cannot be moved ahead of them.
 */
#include "editor-support/studio/reader/TextReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbTextWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/TextWidgetSupport.h"
#include "ui/widgets/Text.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace studio {

STUDIO_READER_REGISTERED(TextReader)

void TextReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    // Tested before the base call, so a widget of another class gets no common properties either.
    auto* text = dynamic_cast<e2d::ui::Text*>(widget);
    if (!text) {
        return;
    }
    WidgetReader::applyJsonProperties(widget, options);
    const std::string folder = TextWidgetSupport::uiFolder();
    JsonValueHelper* json = JsonValueHelper::getInstance();
    text->setTouchScaleChangeEnabled(json->getBool(options, "touchScaleEnable", false));
    text->setString(json->getString(options, "text", "Text Label"));
    text->setFontSize(static_cast<float>(json->getInt(options, "fontSize", 20)));
    text->setFontName(TextWidgetSupport::fontInFolder(folder, json->getString(options, "fontName", "")));
    // The area is set only when both sides are present; one side alone is ignored.
    if (json->hasMember(options, "areaWidth") && json->hasMember(options, "areaHeight")) {
        text->setTextAreaSize(
            e2d::Size(json->getFloat(options, "areaWidth", 0.0f), json->getFloat(options, "areaHeight", 0.0f)));
    }
    // An absent alignment leaves the widget's current one, unlike text and font size, which fall
    // back to defaults.
    if (json->hasMember(options, "hAlignment")) {
        TextWidgetSupport::setHorizontalAlignment(text, json->getInt(options, "hAlignment", 0));
    }
    if (json->hasMember(options, "vAlignment")) {
        TextWidgetSupport::setVerticalAlignment(text, json->getInt(options, "vAlignment", 0));
    }
    applyJsonColorProperties(widget, options);
}

// Applies each key as it is met, between the begin and end calls that frame the common properties.
// A key missing from the document leaves the matching property as it is.
void TextReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node)
{
    auto* text = dynamic_cast<e2d::ui::Text*>(widget);
    if (!text || !loader || !node) {
        return;
    }
    beginDocumentProperties(widget);
    // Fetched once before the loop; the callback captures it by reference.
    const std::string folder = TextWidgetSupport::uiFolder();
    eachDocumentKey(widget, loader, node,
                    [&](const std::string& key, const std::string& value, stExpBinNode* /*child*/) {
                        if (key == "touchScaleEnable") {
                            text->setTouchScaleChangeEnabled(parseBoolValue(value));
                        } else if (key == "text") {
                            text->setString(value);
                        } else if (key == "fontSize") {
                            text->setFontSize(static_cast<float>(parseIntValue(value)));
                        } else if (key == "fontName") {
                            text->setFontName(TextWidgetSupport::fontInFolder(folder, value));
                        } else if (key == "areaWidth") {
                            // Each side arrives under its own key and keeps the other from the
                            // widget. From 0 x 0, an areaWidth of 300 gives 300 x 0 and an
                            // areaHeight of 80 then gives 300 x 80, in either order.
                            text->setTextAreaSize(e2d::Size(parseFloatValue(value), text->getTextAreaSize().height));
                        } else if (key == "areaHeight") {
                            text->setTextAreaSize(e2d::Size(text->getTextAreaSize().width, parseFloatValue(value)));
                        } else if (key == "hAlignment") {
                            TextWidgetSupport::setHorizontalAlignment(text, parseIntValue(value));
                        } else if (key == "vAlignment") {
                            TextWidgetSupport::setVerticalAlignment(text, parseIntValue(value));
                        }
                    });
    endDocumentProperties(widget);
}

// Collects values into locals and the two helpers, then writes them. The common options and the
// font come first because FlatBuffers cannot create other tables or strings while the options
// table is open.
flatbuffers::Offset<flatbuffers::Table> TextReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                      flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);

    XmlTextFont font;
    // Set before the attributes are read, so that it is a default and not an override.
    font.text = "Text Label";
    int areaWidth = 0, areaHeight = 0;
    int hAlignment = 0, vAlignment = 0;
    bool touchScaleEnable = false, isCustomSize = false;
    XmlTextEffects effects;

    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        // The helpers are asked in turn: an attribute the font accepts never reaches the effects,
        // and one that either accepts skips the names below.
        if (font.readAttribute(name, value) || effects.readAttribute(name, value)) {
            continue;
        }
        if (name == "TouchScaleChangeAble") {
            touchScaleEnable = xmlBool(value);
        } else if (name == "AreaWidth") {
            areaWidth = std::atoi(value);
        } else if (name == "AreaHeight") {
            areaHeight = std::atoi(value);
        } else if (name == "HorizontalAlignmentType") {
            // The names map to 0, 1 and 2 from left to right. An unknown name changes nothing, so
            // the alignment stays at 0 unless set before.
            if (std::strcmp(value, "HT_Left") == 0) {
                hAlignment = 0;
            } else if (std::strcmp(value, "HT_Center") == 0) {
                hAlignment = 1;
            } else if (std::strcmp(value, "HT_Right") == 0) {
                hAlignment = 2;
            }
        } else if (name == "VerticalAlignmentType") {
            // Same scheme from top to bottom: "VT_Center" gives 1, and an unknown name keeps the
            // value so far.
            if (std::strcmp(value, "VT_Top") == 0) {
                vAlignment = 0;
            } else if (std::strcmp(value, "VT_Center") == 0) {
                vAlignment = 1;
            } else if (std::strcmp(value, "VT_Bottom") == 0) {
                vAlignment = 2;
            }
        } else if (name == "IsCustomSize") {
            isCustomSize = xmlBool(value);
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string element = child->Name();
        // The effects see only elements that the font did not take.
        if (!font.readElement(element, child)) {
            effects.readElement(element, child);
        }
    }

    // Must run before the options builder is opened; the offsets it returns are added to the table
    // by addTo.
    const XmlTextFont::Written fontWritten = font.write(builder);
    csb::CsbTextOptionsBuilder options(*builder);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    font.addTo(options, fontWritten);
    options.add_areaWidth(areaWidth);
    options.add_areaHeight(areaHeight);
    options.add_hAlignment(hAlignment);
    options.add_vAlignment(vAlignment);
    options.add_touchScaleEnable(touchScaleEnable);
    options.add_isCustomSize(isCustomSize);
    // The effects go straight into the open table, with no earlier write step like the font's.
    effects.addTo(options);
    options.add_isLocalized(font.isLocalized);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

// Applies font, area, alignment, effects and text, then the common options, and finally restores
// the colour and settles the size.
void TextReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* text = dynamic_cast<e2d::ui::Text*>(widgetOf(node, "TextReader"));
    if (!text || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbTextOptions*>(table);
    text->setTouchScaleChangeEnabled(options->touchScaleEnable());
    text->setFontSize(static_cast<float>(options->fontSize()));

    const e2d::Size area(static_cast<float>(options->areaWidth()), static_cast<float>(options->areaHeight()));
    const float epsilon = std::numeric_limits<float>::epsilon();
    // The area is skipped only when both sides are zero. A stored 300 x 0 is applied, since one
    // non-zero side is enough, while 0 x 0 leaves the widget's area alone.
    if (!(std::fabs(area.width) < epsilon && std::fabs(area.height) < epsilon)) {
        text->setTextAreaSize(area);
    }

    // The font resource is optional; without it an empty path is passed along with the font name.
    const std::string fontPath = options->fontResource() ? CsbFile::text(options->fontResource()->path()) : "";
    text->setFontName(TextWidgetSupport::fontFileOrName(fontPath, CsbFile::text(options->fontName())));
    TextWidgetSupport::setHorizontalAlignment(text, options->hAlignment());
    TextWidgetSupport::setVerticalAlignment(text, options->vAlignment());

    // The flag alone is not enough: the colour is an optional part of the table and is read
    // through a pointer, so an outline without one is skipped. The shadow below follows the same
    // rule.
    if (options->outlineEnabled() && options->outlineColor()) {
        text->enableOutline(colorOf(options->outlineColor()), options->outlineSize());
    }
    if (options->shadowEnabled() && options->shadowColor()) {
        text->enableShadow(colorOf(options->shadowColor()),
                           e2d::Size(options->shadowOffsetX(), options->shadowOffsetY()), options->shadowBlurRadius());
    }
    text->setString(TextWidgetSupport::shownText(CsbFile::text(options->text()), options->isLocalized()));

    // The common colour goes to the letters; the node keeps its own.
    const csb::CsbWidgetOptions* widgetOptions = options->widgetOptions();
    const e2d::Color3B nodeColor = text->getColor();
    WidgetReader::getInstance()->applyWidgetOptions(text, widgetOptions);
    // Puts back the colour saved before the common options ran. If the node was white and the
    // table says red, the node is white again after this line and the letters turn red through
    // setTextColor below.
    text->setColor(nodeColor);
    if (widgetOptions && widgetOptions->color()) {
        text->setTextColor(colorOf(widgetOptions->color()));
    }

    text->setUnifySizeEnabled(false);
    // A custom size means that the text does not dictate the size, hence the negation.
    text->ignoreContentAdaptWithSize(!options->isCustomSize());
    // The stored size is used only for a custom size. Otherwise, or when the table has no size, no
    // content size is set here.
    if (!text->isIgnoreContentAdaptWithSize() && widgetOptions && widgetOptions->size()) {
        text->setContentSize(e2d::Size(widgetOptions->size()->width(), widgetOptions->size()->height()));
    }
}

e2d::Node* TextReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::Text>(this, options);
}

// Checks for CsbTextOptions, the type that applyOptionsTable casts to without a test of its own.
bool TextReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbTextOptions>(verifier, options);
}

} // namespace studio

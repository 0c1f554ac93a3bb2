/*
 * Sets up loading bars from JSON options, a binary document tree or an options table, and compiles
 * the editor's XML into that table. Each applying route combines the common widget options with
 * the bar's image, direction and percent, but the order differs: JSON and documents start with the
 * common part, the table route ends with it. Nine-patch settings are handled here only for JSON
 * and documents. Direction travels as a number on all routes and becomes the bar's enum in one
 * helper.
 */
#include "editor-support/studio/reader/LoadingBarReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "ui/widgets/LoadingBar.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>

namespace studio {

namespace {

// Codes other than the bar's two are refused (and logged) by the bar.
e2d::ui::LoadingBar::Direction barDirectionOf(int code)
{
    return static_cast<e2d::ui::LoadingBar::Direction>(code);
}

} // namespace

STUDIO_READER_REGISTERED(LoadingBarReader)

void LoadingBarReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::applyJsonProperties(widget, options);
    auto* bar = jsonTarget<e2d::ui::LoadingBar>(widget, "LoadingBarReader", "a loading bar");
    if (!bar) {
        return;
    }
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    const NamedImage barImage = jsonImage(options, "textureData");
    // The texture is loaded even if the options name no image; the path and type are then whatever
    // jsonImage returns.
    bar->loadTexture(barImage.path, barImage.type);

    const bool scale9 = json->getBool(options, "scale9Enable", false);
    bar->setScale9Enabled(scale9);
    // The insets are read either way but reach the bar only in nine-patch mode, after the mode has
    // been switched on.
    const e2d::Rect capInsets = jsonCapInsets(options, 1);
    if (scale9) {
        bar->setCapInsets(capInsets);
    }
    bar->setContentSize(e2d::Size(json->getFloat(options, "width"), json->getFloat(options, "height")));
    bar->setDirection(barDirectionOf(json->getInt(options, "direction", 0)));
    // A bar whose JSON has no percent is full (100), whereas one built from XML without
    // ProgressInfo stands at 80.
    bar->setPercent(static_cast<float>(json->getInt(options, "percent", 100)));
    applyJsonColorProperties(widget, options);
}

void LoadingBarReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    WidgetReader::applyDocumentProperties(widget, loader, options);
    auto* bar = dynamic_cast<e2d::ui::LoadingBar*>(widget);
    // Leaving here, before beginDocumentProperties, keeps the begin and end calls paired.
    if (!bar || !loader || !options) {
        return;
    }
    beginDocumentProperties(widget);
    // Starts from the bar's present value, so a document without a percent key keeps it in whole
    // percent.
    int percent = static_cast<int>(bar->getPercent());
    e2d::Rect capInsets(0, 0, 0, 0);
    eachDocumentKey(widget, loader, options,
                    [&](const std::string& key, const std::string& value, stExpBinNode* child) {
                        // The shared nine-patch helper sees each key first, and a key it accepts
                        // is done with; the return leaves only this callback, not the walk over
                        // the keys.
                        if (applyDocumentNineSliceKey(bar, "textureData", key, value, loader, child, &capInsets)) {
                            return;
                        }
                        if (key == "direction") {
                            bar->setDirection(barDirectionOf(parseIntValue(value)));
                        } else if (key == "percent") {
                            percent = parseIntValue(value);
                        }
                    });
    // Insets are collected during the walk and applied after it, because the key that turns
    // nine-patch on may come later than the inset keys. Without such keys the rectangle stays all
    // zero.
    if (bar->isScale9Enabled()) {
        bar->setCapInsets(capInsets);
    }
    bar->setPercent(static_cast<float>(percent));
    endDocumentProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> LoadingBarReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);
    int direction = 0, percent = 80;
    XmlResource image;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "ProgressType") {
            // Only the exact text "Left_To_Right" gives 0; another text gives 1, while a missing
            // attribute keeps 0.
            direction = std::string(a->Value()) == "Left_To_Right" ? 0 : 1;
        } else if (name == "ProgressInfo") {
            percent = std::atoi(a->Value());
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) == "ImageFileData") {
            // If there are several image elements, each one is registered but the last is the one
            // written to the table.
            image = readXmlResource(child);
            registerXmlTexture(builder, image);
        }
    }
    // Written before the options builder opens, since the resource is a separate table and cannot
    // be started inside another.
    const auto textureData = writeResource(builder, image);
    csb::CsbLoadingBarOptionsBuilder options(*builder);
    // The common reader returns an untyped offset; rewrapping its raw number gives it the field's
    // type without moving data.
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    options.add_textureData(textureData);
    options.add_percent(percent);
    options.add_direction(direction);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void LoadingBarReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* bar = tableTarget<e2d::ui::LoadingBar>(node, table, "LoadingBarReader", "a loading bar");
    if (!bar) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbLoadingBarOptions*>(table);
    std::string path;
    const int type = locateResource(options->textureData(), true, "LoadingBarReader image", &path);
    // A negative type means there is no image to load, and the bar keeps the texture it has.
    if (type >= 0) {
        bar->loadTexture(path, textureTypeOf(type));
    }
    bar->setDirection(barDirectionOf(options->direction()));
    bar->setPercent(static_cast<float>(options->percent()));
    // Applied last, so where the common options touch something set above, their value stands.
    applyWidgetOptions(bar, options->widgetOptions());
}

e2d::Node* LoadingBarReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::LoadingBar>(this, options);
}

bool LoadingBarReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    // Checks against the type that applyOptionsTable casts to; the two must change together.
    return verifyWidgetTable<csb::CsbLoadingBarOptions>(verifier, options);
}

} // namespace studio

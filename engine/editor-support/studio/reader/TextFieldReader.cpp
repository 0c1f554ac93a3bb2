/*
 * Fills a TextField from a JSON object, a binary document node, or a FlatBuffers table that
 * buildOptionsTable makes from XML. The XML route shares its font and text parsing through
 * XmlTextFont, which collects attributes and elements, writes them to the buffer and later adds
 * them to the open table. JSON and table input are applied in a fixed order, whereas document keys
 * take effect in the order they are stored. On the table route the size is settled last, after the
 * common options.
 */
#include "editor-support/studio/reader/TextFieldReader.h"

#include "2d/text/Label.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbTextWidgets_generated.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/TextWidgetSupport.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/textinput/TextField.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

namespace studio {

namespace {

} // namespace

STUDIO_READER_REGISTERED(TextFieldReader)

void TextFieldReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    // Tested before the base call, so a widget of another class gets no common properties either.
    auto* field = dynamic_cast<e2d::ui::TextField*>(widget);
    if (!field) {
        return;
    }
    WidgetReader::applyJsonProperties(widget, options);
    JsonValueHelper* json = JsonValueHelper::getInstance();
    // An absent placeholder leaves the widget's own in place, while text, font size and font name
    // are written in any case, with defaults for missing keys.
    if (json->hasMember(options, "placeHolder")) {
        field->setPlaceHolder(json->getString(options, "placeHolder", "input words here"));
    }
    field->setString(json->getString(options, "text", "Text Tield"));
    field->setFontSize(json->getInt(options, "fontSize", 20));
    field->setFontName(
        TextWidgetSupport::fontInFolder(TextWidgetSupport::uiFolder(), json->getString(options, "fontName", "")));
    // The touch size is set only when both sides are given; one side alone is ignored.
    if (json->hasMember(options, "touchSizeWidth") && json->hasMember(options, "touchSizeHeight")) {
        field->setTouchSize(e2d::Size(json->getFloat(options, "touchSizeWidth", 0.0f),
                                      json->getFloat(options, "touchSizeHeight", 0.0f)));
    }
    const bool maxLengthEnabled = json->getBool(options, "maxLengthEnable", false);
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The limit is passed on only when it is switched on. With maxLengthEnable true and no
    // maxLength it is 10.
    if (maxLengthEnabled) {
        field->setMaxLength(json->getInt(options, "maxLength", 10));
    }
    const bool passwordEnabled = json->getBool(options, "passwordEnable", false);
    field->setPasswordEnabled(passwordEnabled);
    // The mask text follows the same pattern: it is read only in password mode and falls back to
    // "*".
    if (passwordEnabled) {
        field->setPasswordStyleText(json->getString(options, "passwordStyleText", "*"));
    }
    applyJsonColorProperties(widget, options);
}

// Each key acts on the field at once, so the result must not depend on their order. Limits and
// mask text are therefore set whether or not their enabling key has been met.
void TextFieldReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node)
{
    auto* field = dynamic_cast<e2d::ui::TextField*>(widget);
    if (!field || !loader || !node) {
        return;
    }
    beginDocumentProperties(widget);
    eachDocumentKey(widget, loader, node,
                    [&](const std::string& key, const std::string& value, stExpBinNode* /*child*/) {
                        if (key == "placeHolder") {
                            field->setPlaceHolder(value);
                        } else if (key == "text") {
                            field->setString(value);
                        } else if (key == "fontSize") {
                            field->setFontSize(parseIntValue(value));
                        } else if (key == "fontName") {
                            field->setFontName(TextWidgetSupport::fontFileOrName(std::string(), value));
                        } else if (key == "touchSizeWidth") {
                            // Width and height come as separate keys, so each one keeps the other
                            // side from the field. Starting at 0 x 0, a width of 200 gives 200 x 0
                            // and a height of 40 then gives 200 x 40; the reverse order ends the
                            // same.
                            field->setTouchSize(e2d::Size(parseFloatValue(value), field->getTouchSize().height));
                        } else if (key == "touchSizeHeight") {
                            field->setTouchSize(e2d::Size(field->getTouchSize().width, parseFloatValue(value)));
                        } else if (key == "maxLengthEnable") {
                            field->setMaxLengthEnabled(parseBoolValue(value));
                        } else if (key == "maxLength") {
                            field->setMaxLength(parseIntValue(value));
                        } else if (key == "passwordEnable") {
                            field->setPasswordEnabled(parseBoolValue(value));
                        } else if (key == "passwordStyleText") {
                            field->setPasswordStyleText(value.c_str());
                        }
                    });
    endDocumentProperties(widget);
}

// Defaults are set first, attributes and elements then replace them, and the table is written at
// the end. Text and font values live in the XmlTextFont, the rest in locals.
flatbuffers::Offset<flatbuffers::Table> TextFieldReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);

    XmlTextFont font;
    std::string placeHolder = "Text Field";
    std::string passwordStyleText = "*";
    int maxLength = 10;
    bool maxLengthEnabled = false, passwordEnabled = false, isCustomSize = false;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        // A true result means the font has taken the attribute, so the names below are not
        // compared with it.
        if (font.readAttribute(name, value)) {
            continue;
        }
        if (name == "PlaceHolderText") {
            placeHolder = value;
        } else if (name == "MaxLengthEnable") {
            maxLengthEnabled = xmlBool(value);
        } else if (name == "MaxLengthText") {
            // atoi gives 0 for text that has no leading number, which replaces the default of 10.
            maxLength = std::atoi(value);
        } else if (name == "PasswordEnable") {
            passwordEnabled = xmlBool(value);
        } else if (name == "PasswordStyleText") {
            passwordStyleText = value;
        } else if (name == "IsCustomSize") {
            isCustomSize = xmlBool(value);
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        // The result is not needed, because no child elements other than the font's are read here.
        font.readElement(child->Name(), child);
    }

    // Font and strings must be in the buffer before the options builder opens: FlatBuffers does
    // not allow a string to be created inside an unfinished table. The returned offsets are added
    // by addTo below.
    const XmlTextFont::Written fontWritten = font.write(builder);
    const auto placeHolderText = builder->CreateString(placeHolder);
    const auto passwordText = builder->CreateString(passwordStyleText);
    csb::CsbTextFieldOptionsBuilder options(*builder);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    font.addTo(options, fontWritten);
    options.add_placeHolder(placeHolderText);
    options.add_passwordEnabled(passwordEnabled);
    options.add_passwordStyleText(passwordText);
    options.add_maxLengthEnabled(maxLengthEnabled);
    options.add_maxLength(maxLength);
    options.add_areaWidth(0);
    options.add_areaHeight(0);
    options.add_isCustomSize(isCustomSize);
    options.add_isLocalized(font.isLocalized);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

// Applies the field's own values, then the common options, then the fixed size. The last two must
// stay in this order, as the size mode and content size set at the end are meant to outlast
// whatever the common options did.
void TextFieldReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* field = dynamic_cast<e2d::ui::TextField*>(widgetOf(node, "TextFieldReader"));
    if (!field || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbTextFieldOptions*>(table);
    field->setPlaceHolder(CsbFile::text(options->placeHolder()));
    std::string text = CsbFile::text(options->text());
    if (options->isLocalized()) {
        // A field shows one line: a localised text keeps its first.
        text = TextWidgetSupport::shownText(text, true);
        const std::size_t lineFeed = text.find('\n');
        if (lineFeed != std::string::npos) {
            // "Name\nHint" is shown as "Name", and a text that starts with a line feed becomes
            // empty. Text that is not localised is not cut.
            text.erase(lineFeed);
        }
    }
    field->setString(text);
    field->setFontSize(options->fontSize());
    const std::string fontName = TextWidgetSupport::fontFileOrName(std::string(), CsbFile::text(options->fontName()));
    field->setFontName(fontName);
    field->setMaxLengthEnabled(options->maxLengthEnabled());
    if (options->maxLengthEnabled()) {
        // When the limit is off, the stored number is not passed on and the field keeps the one it
        // has.
        field->setMaxLength(options->maxLength());
    }
    field->setPasswordEnabled(options->passwordEnabled());
    if (options->passwordEnabled()) {
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid during the call.
        field->setPasswordStyleText(CsbFile::text(options->passwordStyleText()).c_str());
    }
    // The font resource is optional in the table; without it an empty path goes into the lookup.
    const std::string fontPath = options->fontResource() ? CsbFile::text(options->fontResource()->path()) : "";
    const std::string fontFile = TextWidgetSupport::fontFileOrName(fontPath, fontName);
    // The font was already set from its name alone. It is set a second time only when the resource
    // path leads to a different result, which spares a repeated call with the same font.
    if (fontFile != fontName) {
        field->setFontName(fontFile);
    }

    const csb::CsbWidgetOptions* widgetOptions = options->widgetOptions();
    WidgetReader::getInstance()->applyWidgetOptions(field, widgetOptions);
    field->setUnifySizeEnabled(false);
    // The field stops following its text, so from here its size has to be given explicitly.
    field->ignoreContentAdaptWithSize(false);
    if (!field->isIgnoreContentAdaptWithSize()) {
        // The renderer is reached through its base type. If it is not a Label, only the line-break
        // setting is skipped and the size is still applied.
        if (auto* label = dynamic_cast<e2d::Label*>(field->getVirtualRenderer())) {
            label->setLineBreakWithoutSpace(true);
        }
        const csb::CsbSize* size = widgetOptions ? widgetOptions->size() : nullptr;
        // Without common options, or without a size in them, the field becomes 0 x 0.
        field->setContentSize(size ? e2d::Size(size->width(), size->height()) : e2d::Size(0, 0));
    }
}

e2d::Node* TextFieldReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::TextField>(this, options);
}

// Guards the unchecked cast in applyOptionsTable, so both must name the same table type.
bool TextFieldReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbTextFieldOptions>(verifier, options);
}

} // namespace studio

/*
 * Fills push buttons from three sources: JSON options, a binary document and a FlatBuffers options
 * table, which it can also build from the editor's XML. Each road applies or writes the common
 * widget options through the base reader and adds the button's images, nine-slice data and title.
 * Document keys are handled one at a time, so values that belong together are collected and
 * applied after the walk. When a table is applied, the common options come late, and the size and
 * brightness are set after them so that the button's own values win.
 */
#include "editor-support/studio/reader/ButtonReader.h"

#include "2d/core/Director.h"
#include "2d/text/Label.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/ILocalizationManager.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/LocalizationRegistry.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/TextWidgetSupport.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/widgets/Button.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace studio {

STUDIO_READER_REGISTERED(ButtonReader)

void ButtonReader::applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::applyJsonProperties(widget, options);
    auto* button = jsonTarget<e2d::ui::Button>(widget, "ButtonReader", "a button");
    if (!button) {
        return;
    }
    const JsonValueHelper* json = JsonValueHelper::getInstance();

    // Read once and kept, because the insets and the size further down are applied to a nine-slice
    // button alone.
    const bool scale9 = json->getBool(options, "scale9Enable", false);
    button->setScale9Enabled(scale9);

    // Pairs a JSON key with the loader for that state, so one loop serves the three images; a
    // further state would need just another row.
    struct Image {
        const char* key;
        void (e2d::ui::Button::*load)(const std::string&, e2d::ui::Widget::TextureType);
    };
    const Image images[] = {{"normalData", &e2d::ui::Button::loadTextureNormal},
                            {"pressedData", &e2d::ui::Button::loadTexturePressed},
                            {"disabledData", &e2d::ui::Button::loadTextureDisabled}};
    for (const Image& image : images) {
        const NamedImage named = jsonImage(options, image.key);
        (button->*image.load)(named.path, named.type);
    }

    if (scale9) {
        button->setCapInsets(jsonCapInsets(options, 0));
        // Both numbers are required: with "scale9Width" alone the size is left as it was.
        if (json->hasMember(options, "scale9Width") && json->hasMember(options, "scale9Height")) {
            button->setContentSize(
                e2d::Size(json->getFloat(options, "scale9Width"), json->getFloat(options, "scale9Height")));
        }
    }
    // A missing text leaves the title untouched, whereas the colour, size and font name below are
    // set in any case, from defaults if need be.
    if (const char* text = json->getString(options, "text")) {
        button->setTitleText(text);
    }
    // Each channel defaults to 255 by itself, so options holding just "textColorG" 0 give (255, 0,
    // 255).
    button->setTitleColor(e2d::Color3B(static_cast<std::uint8_t>(json->getInt(options, "textColorR", 255)),
                                       static_cast<std::uint8_t>(json->getInt(options, "textColorG", 255)),
                                       static_cast<std::uint8_t>(json->getInt(options, "textColorB", 255))));
    button->setTitleFontSize(static_cast<float>(json->getInt(options, "fontSize", 14)));
    button->setTitleFontName(json->getString(options, "fontName", ""));

    applyJsonColorProperties(widget, options);
}

void ButtonReader::applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options)
{
    WidgetReader::applyDocumentProperties(widget, loader, options);
    auto* button = dynamic_cast<e2d::ui::Button*>(widget);
    if (!button || !loader || !options) {
        return;
    }
    beginDocumentProperties(widget);
    // These are gathered during the walk and applied after it, since the parts of one rectangle,
    // size or colour arrive under separate keys and in whatever order the document has them.
    float scale9Width = 0, scale9Height = 0;
    e2d::Rect capInsets(0, 0, 0, 0);
    std::uint8_t titleR = 255, titleG = 255, titleB = 255;
    eachDocumentKey(widget, loader, options,
                    [&](const std::string& key, const std::string& value, stExpBinNode* child) {
                        // A true result means the key was an inset and has been stored, so the
                        // comparisons below are skipped.
                        if (readDocumentCapInset(key, value, &capInsets)) {
                            return;
                        }
                        if (key == "scale9Enable") {
                            button->setScale9Enabled(parseBoolValue(value));
                        } else if (key == "normalData" || key == "pressedData" || key == "disabledData") {
                            const NamedImage named = documentImage(loader, child);
                            // Without a usable image entry the button keeps the texture it has for
                            // this state.
                            if (!named.found) {
                                return;
                            }
                            if (key == "normalData") {
                                button->loadTextureNormal(named.path, named.type);
                            } else if (key == "pressedData") {
                                button->loadTexturePressed(named.path, named.type);
                            } else {
                                button->loadTextureDisabled(named.path, named.type);
                            }
                        } else if (key == "text") {
                            button->setTitleText(value);
                        } else if (key == "scale9Width") {
                            scale9Width = parseFloatValue(value);
                        } else if (key == "scale9Height") {
                            scale9Height = parseFloatValue(value);
                        } else if (key == "textColorR") {
                            titleR = static_cast<std::uint8_t>(parseIntValue(value));
                        } else if (key == "textColorG") {
                            titleG = static_cast<std::uint8_t>(parseIntValue(value));
                        } else if (key == "textColorB") {
                            titleB = static_cast<std::uint8_t>(parseIntValue(value));
                        } else if (key == "fontSize") {
                            button->setTitleFontSize(parseFloatValue(value));
                        } else if (key == "fontName") {
                            button->setTitleFontName(value);
                        }
                    });
    endDocumentProperties(widget);
    // The flag is asked of the button rather than kept in a local, as "scale9Enable" was applied
    // during the walk. The size is set after endDocumentProperties, so within this method it has
    // the last word for a nine-slice button.
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setContentSize(e2d::Size(scale9Width, scale9Height));
    }
    // Channels without a key are still 255 here, so a document with no colour keys gives a white
    // title.
    button->setTitleColor(e2d::Color3B(titleR, titleG, titleB));
}

flatbuffers::Offset<flatbuffers::Table> ButtonReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder)
{
    // This and the other nested tables and strings must be finished before the button's own table
    // is started below; FlatBuffers does not allow one to be built inside another.
    const auto widgetOptions = WidgetReader::getInstance()->buildOptionsTable(objectData, builder);

    bool scale9 = false, localized = false, displayState = true;
    float scale9Width = 0, scale9Height = 0;
    e2d::Rect insets(0, 0, 0, 0);
    std::string text, fontName;
    int fontSize = 14;
    e2d::Color4B textColor(255, 255, 255, 255);
    XmlTextEffects effects;
    XmlResource normal, pressed, disabled, font;

    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        // The helpers come first and report whether they took the attribute; what they decline
        // goes on to the button's own names.
        if (readXmlCapInset(name, value, &insets) || effects.readAttribute(name, value)) {
            continue;
        }
        if (name == "Scale9Enable") {
            scale9 = xmlBool(value);
        } else if (name == "ButtonText") {
            text = value;
        } else if (name == "IsLocalized") {
            localized = xmlBool(value);
        } else if (name == "FontSize") {
            fontSize = std::atoi(value);
        } else if (name == "FontName") {
            fontName = value;
        } else if (name == "DisplayState") {
            displayState = xmlBool(value);
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        if (effects.readElement(name, child)) {
            continue;
        }
        if (name == "Size") {
            // The attributes have all been read by now, so the flag is final wherever "Size"
            // stands among the children. A plain button writes 0 by 0 here, and applyOptionsTable
            // then takes its size from the common widget options instead.
            if (scale9) {
                readXmlPair(child, "X", "Y", &scale9Width, &scale9Height);
            }
        } else if (name == "TextColor") {
            textColor = readXmlColor(child, textColor, false);
        } else if (name == "NormalFileData") {
            normal = readXmlResource(child);
            // State images are registered with the builder as textures as well as being written as
            // resources; the font resource below is just written.
            registerXmlTexture(builder, normal);
        } else if (name == "PressedFileData") {
            pressed = readXmlResource(child);
            registerXmlTexture(builder, pressed);
        } else if (name == "DisabledFileData") {
            disabled = readXmlResource(child);
            registerXmlTexture(builder, disabled);
        } else if (name == "FontResource") {
            font = readXmlResource(child);
        }
    }

    // Runs for each resource whether or not its element was present; an absent one is written from
    // its default-constructed value.
    const auto normalData = writeResource(builder, normal);
    const auto pressedData = writeResource(builder, pressed);
    const auto disabledData = writeResource(builder, disabled);
    const auto fontData = writeResource(builder, font);
    const auto textString = builder->CreateString(text);
    const auto fontNameString = builder->CreateString(fontName);
    // The insets travel as a rectangle: the origin holds x and y, the size holds width and height,
    // and applyOptionsTable rebuilds it in the same order.
    const csb::CsbCapInsets capInsets(insets.origin.x, insets.origin.y, insets.size.width, insets.size.height);
    // The alpha comes first in this struct and is fixed at 255; the reading side uses just red,
    // green and blue for the title.
    const csb::CsbColor textColorStruct(255, textColor.r, textColor.g, textColor.b);
    const csb::CsbSize scale9Size(scale9Width, scale9Height);

    csb::CsbButtonOptionsBuilder options(*builder);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    options.add_normalData(normalData);
    options.add_pressedData(pressedData);
    options.add_disabledData(disabledData);
    options.add_fontResource(fontData);
    options.add_text(textString);
    options.add_fontName(fontNameString);
    options.add_fontSize(fontSize);
    // Structs are copied into the table when added, so pointers to these locals need to live no
    // longer than the call.
    options.add_textColor(&textColorStruct);
    options.add_capInsets(&capInsets);
    options.add_scale9Size(&scale9Size);
    options.add_scale9Enabled(scale9);
    options.add_displayState(displayState);
    effects.addTo(options);
    options.add_isLocalized(localized);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void ButtonReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* button = tableTarget<e2d::ui::Button>(node, table, "ButtonReader", "a button");
    if (!button) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbButtonOptions*>(table);
    const bool scale9 = options->scale9Enabled();
    button->setScale9Enabled(scale9);

    // One string serves the three lookups. It is used just after a lookup that returned zero or
    // more; a negative result means there is nothing to load, and the button keeps its present
    // texture for that state.
    std::string path;
    int type = locateResource(options->normalData(), true, "ButtonReader normal image", &path);
    if (type >= 0) {
        button->loadTextureNormal(path, textureTypeOf(type));
    }
    type = locateResource(options->pressedData(), false, "ButtonReader pressed image", &path);
    if (type >= 0) {
        button->loadTexturePressed(path, textureTypeOf(type));
    }
    type = locateResource(options->disabledData(), false, "ButtonReader disabled image", &path);
    if (type >= 0) {
        button->loadTextureDisabled(path, textureTypeOf(type));
    }

    const std::string text = CsbFile::text(options->text());
    // The manager is asked for only when the record is marked as localised. If it is not, or no
    // manager is set, the stored text is shown as it stands, so a lookup key would appear
    // literally.
    ILocalizationManager* localization = options->isLocalized() ? LocalizationRegistry::currentManager() : nullptr;
    button->setTitleText(localization ? localization->localizedText(text) : text);
    if (const csb::CsbColor* color = options->textColor()) {
        button->setTitleColor(e2d::Color3B(color->r(), color->g(), color->b()));
    }
    button->setTitleFontSize(static_cast<float>(options->fontSize()));

    e2d::Director* director = e2d::Director::getInstance();
    std::string fontName = CsbFile::text(options->fontName());
    // An empty font name falls back to the configured default, and to an empty name if that is not
    // configured either.
    if (fontName.empty()) {
        const e2d::Value& configured = director->getGlobalConfig("DEFAULT_FONT_NAME");
        fontName = configured.isNull() ? std::string() : configured.asString();
    }
    button->setTitleFontName(fontName);
    // A font file beats the font name, which is why it is set second. If its path is empty, not a
    // safe relative name, or not found, the name set above stays in force.
    if (const csb::CsbResourceData* font = options->fontResource()) {
        const std::string fontPath = CsbFile::text(font->path());
        if (!fontPath.empty() && e2d::isSafeRelativeName(fontPath) &&
            e2d::FileUtils::getInstance()->isFileExist(fontPath)) {
            button->setTitleFontName(fontPath);
        }
    }

    // One stored flag drives both the look and the ability to be pressed: a false display state
    // shows the button dimmed and disables it.
    button->setBright(options->displayState());
    button->setEnabled(options->displayState());

    // Both the flag and a colour are needed for the record's own outline. If either is missing,
    // the project's configured outline of width 1 is used, not no outline at all.
    if (options->outlineEnabled() && options->outlineColor()) {
        if (e2d::Label* title = button->getTitleRenderer()) {
            title->enableOutline(colorOf(options->outlineColor()), options->outlineSize());
        }
    } else {
        const e2d::Value& colorValue = director->getGlobalConfig("DEFAULT_OUTLINE_COLOR");
        const e2d::Value& opacityValue = director->getGlobalConfig("DEFAULT_OUTLINE_OPACITY");
        // The configured colour is packed as red, green, blue from high to low byte: 0x336699
        // gives 51, 102, 153. The casts keep the low eight bits of each shift. Without
        // configuration the colour is black with alpha 0, which is fully transparent.
        const int rgb = colorValue.isNull() ? 0 : colorValue.asInt();
        const int alpha = opacityValue.isNull() ? 0 : opacityValue.asInt();
        button->setTitleOutLine(e2d::Color4B(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                             static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(alpha)),
                                1);
    }
    // Unlike the outline, a shadow has no configured fallback; without the flag or the colour none
    // is added here.
    if (options->shadowEnabled() && options->shadowColor()) {
        if (e2d::Label* title = button->getTitleRenderer()) {
            title->enableShadow(colorOf(options->shadowColor()),
                                e2d::Size(options->shadowOffsetX(), options->shadowOffsetY()),
                                options->shadowBlurRadius());
        }
    }

    // Placed before the sizes on purpose: whatever size the common options bring in, the branches
    // below set the button's final one.
    applyWidgetOptions(button, options->widgetOptions());

    // A nine-slice button takes its size from its own scale9Size, any other from the common
    // options. The two switches come before setContentSize so that the stored size is set with
    // automatic sizing already off.
    if (scale9) {
        button->setUnifySizeEnabled(false);
        button->ignoreContentAdaptWithSize(false);
        if (const csb::CsbCapInsets* insets = options->capInsets()) {
            button->setCapInsets(e2d::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        }
        const csb::CsbSize* size = options->scale9Size();
        // A nine-slice record without a stored size becomes 0 by 0, whereas the plain branch
        // leaves the size alone when it has none.
        button->setContentSize(size ? e2d::Size(size->width(), size->height()) : e2d::Size(0, 0));
    } else if (const csb::CsbWidgetOptions* common = options->widgetOptions()) {
        if (const csb::CsbSize* size = common->size()) {
            button->setContentSize(e2d::Size(size->width(), size->height()));
        }
    }
    // Repeated so that the display state decides the brightness whatever the common options did to
    // it. The enabled state is not repeated, so there the common options have the last word.
    button->setBright(options->displayState());
}

e2d::Node* ButtonReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::Button>(this, options);
}

bool ButtonReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    // Must succeed before a table from a file is applied, because applyOptionsTable casts it
    // without a check of its own.
    return verifyWidgetTable<csb::CsbButtonOptions>(verifier, options);
}

} // namespace studio

/*
 * Turns the text parts of the editor's XML into fields of a .csb table, and picks the font,
 * wording and alignment when a text widget is set up. On the XML side the two structs gather
 * values through readAttribute and readElement, whose false result tells the caller that the entry
 * was not theirs; XmlTextFont::write then makes the strings, and addTo puts them into the caller's
 * open table. The widget-side functions keep no state and ask the loader, the file utilities and
 * the localisation manager afresh at each call.
 */
#include "editor-support/studio/reader/TextWidgetSupport.h"

#include "base/Log.h"
#include "editor-support/studio/CSLoader.h"
#include "editor-support/studio/ILocalizationManager.h"
#include "editor-support/studio/LocalizationRegistry.h"
#include "editor-support/studio/reader/WidgetReader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

namespace studio {

std::string TextWidgetSupport::uiFolder()
{
    e2d::CSLoader* loader = e2d::CSLoader::getInstance();
    return loader ? loader->getJsonPath() : std::string();
}

// Only the name is checked, not the folder. With folder "ui/" and name "a.ttf" the result is
// "ui/a.ttf" when that file exists, else "a.ttf". The two are joined as they stand, so the folder
// must bring its own "/".
std::string TextWidgetSupport::fontInFolder(const std::string& folder, const std::string& name)
{
    if (!name.empty() && !e2d::isSafeRelativeName(name)) {
        return std::string();
    }
    const std::string joined = folder + name;
    if (!joined.empty() && e2d::FileUtils::getInstance()->isFileExist(joined)) {
        return joined;
    }
    return name;
}

// An unsafe or absent font file is not an error here: the choice simply falls to the font name.
// Only an unsafe name ends in "".
std::string TextWidgetSupport::fontFileOrName(const std::string& fontFile, const std::string& fontName)
{
    if (!fontFile.empty() && e2d::isSafeRelativeName(fontFile) &&
        e2d::FileUtils::getInstance()->isFileExist(fontFile)) {
        return fontFile;
    }
    if (!fontName.empty() && !e2d::isSafeRelativeName(fontName)) {
        return std::string();
    }
    return fontName;
}

// Without a localisation manager the key itself is shown, so a missing translation setup stays
// visible on screen.
std::string TextWidgetSupport::shownText(const std::string& text, bool localized)
{
    if (!localized) {
        return text;
    }
    ILocalizationManager* manager = LocalizationRegistry::currentManager();
    return manager ? manager->localizedText(text) : text;
}

void TextWidgetSupport::setHorizontalAlignment(e2d::ui::Text* text, int code)
{
    // The check must come before the cast, which would turn any integer into an enum value without
    // complaint.
    if (code < 0 || code > 2) {
        e2d::log("text widget: horizontal alignment %d is none of 0..2; ignored", code);
        return;
    }
    text->setTextHorizontalAlignment(static_cast<e2d::TextHAlignment>(code));
}

void TextWidgetSupport::setVerticalAlignment(e2d::ui::Text* text, int code)
{
    if (code < 0 || code > 2) {
        e2d::log("text widget: vertical alignment %d is none of 0..2; ignored", code);
        return;
    }
    text->setTextVerticalAlignment(static_cast<e2d::TextVAlignment>(code));
}

// A missing attribute leaves its string untouched, so the caller's starting value stands.
void TextWidgetSupport::readResource(const tinyxml2::XMLElement* element, std::string* path, std::string* plistFile)
{
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "Path") == 0) {
            *path = a->Value();
        } else if (std::strcmp(a->Name(), "Plist") == 0) {
            *plistFile = a->Value();
        }
    }
}

bool XmlTextFont::readAttribute(const std::string& name, const char* value)
{
    if (name == "LabelText") {
        text = value;
    } else if (name == "IsLocalized") {
        isLocalized = WidgetReader::xmlBool(value);
    } else if (name == "FontSize") {
        fontSize = std::atoi(value);
    } else if (name == "FontName") {
        fontName = value;
    } else {
        return false;
    }
    return true;
}

bool XmlTextFont::readElement(const std::string& name, const tinyxml2::XMLElement* element)
{
    if (name != "FontResource") {
        return false;
    }
    TextWidgetSupport::readResource(element, &path, &plistFile);
    return true;
}

// Must run before the options table is begun, because FlatBuffers does not allow a string or table
// to be made while another table is open. The offsets belong to this builder alone.
XmlTextFont::Written XmlTextFont::write(flatbuffers::FlatBufferBuilder* builder) const
{
    Written written;
    const auto pathText = builder->CreateString(path);
    const auto plistText = builder->CreateString(plistFile);
    // The resource type is always 0 here, as readResource takes no type from the element.
    written.resource = csb::CreateCsbResourceData(*builder, pathText, plistText, 0);
    written.fontName = builder->CreateString(fontName);
    written.text = builder->CreateString(text);
    return written;
}

bool XmlTextEffects::readAttribute(const std::string& name, const char* value)
{
    if (name == "OutlineEnabled") {
        outlineEnabled = WidgetReader::xmlBool(value);
    } else if (name == "OutlineSize") {
        outlineSize = std::atoi(value);
    } else if (name == "ShadowEnabled") {
        shadowEnabled = WidgetReader::xmlBool(value);
    } else if (name == "ShadowOffsetX") {
        shadowOffsetX = WidgetReader::xmlFloat(value);
    } else if (name == "ShadowOffsetY") {
        shadowOffsetY = WidgetReader::xmlFloat(value);
    } else if (name == "ShadowBlurRadius") {
        shadowBlurRadius = std::atoi(value);
    } else {
        return false;
    }
    return true;
}

bool XmlTextEffects::readElement(const std::string& name, const tinyxml2::XMLElement* element)
{
    if (name == "OutlineColor") {
        outlineColor = TextWidgetSupport::readColor(element, outlineColor);
    } else if (name == "ShadowColor") {
        shadowColor = TextWidgetSupport::readColor(element, shadowColor);
    } else {
        return false;
    }
    return true;
}

// A channel the element does not name keeps its value from `color`: black (255, 0, 0, 0) with only
// R="128" gives (255, 128, 0, 0), in the order A, R, G, B.
csb::CsbColor TextWidgetSupport::readColor(const tinyxml2::XMLElement* element, const csb::CsbColor& color)
{
    std::uint8_t a = color.a(), r = color.r(), g = color.g(), b = color.b();
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        const auto value = static_cast<std::uint8_t>(std::atoi(attribute->Value()));
        if (std::strcmp(attribute->Name(), "A") == 0) {
            a = value;
        } else if (std::strcmp(attribute->Name(), "R") == 0) {
            r = value;
        } else if (std::strcmp(attribute->Name(), "G") == 0) {
            g = value;
        } else if (std::strcmp(attribute->Name(), "B") == 0) {
            b = value;
        }
    }
    return csb::CsbColor(a, r, g, b);
}

} // namespace studio

#pragma once
// What the text widget readers share: the folder of the UI file being read,
// font files found in it or by name, localised texts, the alignment codes
// and the editor's font resource and colour elements.

#include "editor-support/studio/CsbLayout_generated.h"
#include "ui/widgets/Text.h"

#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace studio {

// The text and font of a text widget (a label, a text field) as the editor's
// XML gives them, and the fields of a .csb options table they fill.
struct XmlTextFont {
    std::string text;
    bool isLocalized = false;
    int fontSize = 20;
    std::string fontName;
    std::string path;
    std::string plistFile;

    // True when the attribute is one of the font's ("LabelText",
    // "IsLocalized", "FontSize", "FontName").
    bool readAttribute(const std::string& name, const char* value);
    // True for the element "FontResource".
    bool readElement(const std::string& name, const tinyxml2::XMLElement* element);

    // The strings of the table, made before the table is begun.
    struct Written {
        flatbuffers::Offset<csb::CsbResourceData> resource;
        flatbuffers::Offset<flatbuffers::String> fontName;
        flatbuffers::Offset<flatbuffers::String> text;
    };
    Written write(flatbuffers::FlatBufferBuilder* builder) const;
    // The font resource, font name and size and the text (the localisation
    // flag is added on its own, last).
    template <class OptionsBuilder> void addTo(OptionsBuilder& options, const Written& written) const
    {
        options.add_fontResource(written.resource);
        options.add_fontName(written.fontName);
        options.add_fontSize(fontSize);
        options.add_text(written.text);
    }
};

// The outline and shadow of a text (a label, a button's title) as the
// editor's XML gives them, and the fields of a .csb options table they fill.
struct XmlTextEffects {
    bool outlineEnabled = false;
    int outlineSize = 1;
    csb::CsbColor outlineColor = csb::CsbColor(255, 0, 0, 0);
    bool shadowEnabled = false;
    float shadowOffsetX = 2.0f;
    float shadowOffsetY = -2.0f;
    int shadowBlurRadius = 0;
    csb::CsbColor shadowColor = csb::CsbColor(255, 0, 0, 0);

    // True when the attribute is one of the effects' ("OutlineEnabled",
    // "OutlineSize", "ShadowEnabled", "ShadowOffsetX", "ShadowOffsetY",
    // "ShadowBlurRadius").
    bool readAttribute(const std::string& name, const char* value);
    // True for the colour elements "OutlineColor" and "ShadowColor".
    bool readElement(const std::string& name, const tinyxml2::XMLElement* element);
    template <class OptionsBuilder> void addTo(OptionsBuilder& options) const
    {
        options.add_outlineEnabled(outlineEnabled);
        options.add_outlineColor(&outlineColor);
        options.add_outlineSize(outlineSize);
        options.add_shadowEnabled(shadowEnabled);
        options.add_shadowColor(&shadowColor);
        options.add_shadowOffsetX(shadowOffsetX);
        options.add_shadowOffsetY(shadowOffsetY);
        options.add_shadowBlurRadius(shadowBlurRadius);
    }
};

class TextWidgetSupport {
public:
    // The folder of the UI file being read ("" or ending in "/").
    static std::string uiFolder();
    // folder + name when that file exists, else the bare name. A name that
    // would leave the search paths gives "" (the default font).
    static std::string fontInFolder(const std::string& folder, const std::string& name);
    // The font file when it is named and exists, else the font name (which
    // must be a safe name, else "").
    static std::string fontFileOrName(const std::string& fontFile, const std::string& fontName);
    // The text to show: the current localisation manager's text for the key
    // when `localized`, else the text itself.
    static std::string shownText(const std::string& text, bool localized);
    // Alignment codes 0..2 (left/top, centre, right/bottom); other codes are
    // refused with a log line and leave the alignment as it is.
    static void setHorizontalAlignment(e2d::ui::Text* text, int code);
    static void setVerticalAlignment(e2d::ui::Text* text, int code);
    // "Path" and "Plist" of the editor's font or image resource element.
    static void readResource(const tinyxml2::XMLElement* element, std::string* path, std::string* plistFile);
    // The "A", "R", "G", "B" attributes of a colour element over `color`.
    static csb::CsbColor readColor(const tinyxml2::XMLElement* element, const csb::CsbColor& color);
};

} // namespace studio

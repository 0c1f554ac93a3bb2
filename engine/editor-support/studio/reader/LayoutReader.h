#pragma once
// Reader of panels (options table CsbLayoutOptions): clipping, the
// background colour (none, solid or gradient) with its opacity and
// direction, the background image (plain or nine-patch) and the layout
// type, on top of the common widget options. The scroll, page and list view
// readers derive from it and share its panel steps: their tables begin with
// the same twelve fields.
// createNodeFromTable gives a panel with the table applied through this
// reader's own applyOptionsTable.

#include "editor-support/studio/reader/WidgetReader.h"

namespace e2d::ui {
class Layout;
}

namespace studio {

namespace csb {
struct CsbLayoutOptions;
}

class LayoutReader : public WidgetReader {
    STUDIO_WIDGET_READER(LayoutReader);

protected:
    // The panel fields of the editor's XML, with their starting values.
    struct PanelXml {
        bool clipEnabled = false;
        bool scale9Enabled = false;
        e2d::Color4B bgColor{0, 0, 0, 255}, bgStartColor{0, 0, 0, 255}, bgEndColor{0, 0, 0, 255};
        int colorType = 0;
        std::uint8_t bgColorOpacity = 255;
        e2d::Vec2 colorVector{0, -0.5f};
        e2d::Rect capInsets{0, 0, 0, 0};
        float scale9Width = 0, scale9Height = 0;
        XmlResource image;
    };
    // Reads the panel attributes and child elements of an object element,
    // listing a sheet image's sprite sheet with the serializer of `builder`.
    // With `scale9LastWins` every "Scale9Enable" sets the flag; otherwise
    // only "True" does (a panel never turns nine-patch off again).
    static PanelXml readPanelXml(const tinyxml2::XMLElement* objectData, bool scale9LastWins,
                                 flatbuffers::FlatBufferBuilder* builder);
    // Writes the image and returns the offset of its resource table.
    static flatbuffers::Offset<csb::CsbResourceData> writePanelImage(flatbuffers::FlatBufferBuilder* builder,
                                                                     const PanelXml& panel);
    // Adds the twelve panel fields to a table being built: the builder of
    // this reader's table or of one that begins with the same fields.
    // Defined in PanelOptionsTable.h.
    template <class OptionsBuilder>
    static void addPanelFields(OptionsBuilder& options, flatbuffers::Offset<flatbuffers::Table> widgetOptions,
                               flatbuffers::Offset<csb::CsbResourceData> image, const PanelXml& panel);

    // The panel steps before the common options (clipping, nine-patch,
    // colours, opacity, background image, the panel's own colour and
    // opacity) and the size step after them. `options` is any table whose
    // first twelve fields are those of CsbLayoutOptions.
    static void applyPanelTable(e2d::ui::Layout* panel, const csb::CsbLayoutOptions* options);
    static void applyPanelSize(e2d::ui::Layout* panel, const csb::CsbLayoutOptions* options);
};

} // namespace studio

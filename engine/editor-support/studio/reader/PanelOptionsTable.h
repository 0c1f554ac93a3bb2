#pragma once
// The twelve panel fields that begin the options tables of panels and of the
// views built on them (scroll and list views), written the same way by each
// reader onto its own table builder.

#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/reader/LayoutReader.h"

namespace studio {

template <class OptionsBuilder>
void LayoutReader::addPanelFields(OptionsBuilder& options, flatbuffers::Offset<flatbuffers::Table> widgetOptions,
                                  flatbuffers::Offset<csb::CsbResourceData> image, const PanelXml& panel)
{
    // Structs are copied into the table as they are added.
    const csb::CsbColor bgColor(255, panel.bgColor.r, panel.bgColor.g, panel.bgColor.b);
    const csb::CsbColor bgStartColor(255, panel.bgStartColor.r, panel.bgStartColor.g, panel.bgStartColor.b);
    const csb::CsbColor bgEndColor(255, panel.bgEndColor.r, panel.bgEndColor.g, panel.bgEndColor.b);
    const csb::CsbColorVector colorVector(panel.colorVector.x, panel.colorVector.y);
    const csb::CsbCapInsets capInsets(panel.capInsets.origin.x, panel.capInsets.origin.y, panel.capInsets.size.width,
                                      panel.capInsets.size.height);
    const csb::CsbSize scale9Size(panel.scale9Width, panel.scale9Height);
    options.add_widgetOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(widgetOptions.o));
    options.add_backGroundImageData(image);
    options.add_clipEnabled(panel.clipEnabled);
    options.add_bgColor(&bgColor);
    options.add_bgStartColor(&bgStartColor);
    options.add_bgEndColor(&bgEndColor);
    options.add_colorType(panel.colorType);
    options.add_bgColorOpacity(panel.bgColorOpacity);
    options.add_colorVector(&colorVector);
    options.add_capInsets(&capInsets);
    options.add_scale9Size(&scale9Size);
    options.add_backGroundScale9Enabled(panel.scale9Enabled);
}

} // namespace studio

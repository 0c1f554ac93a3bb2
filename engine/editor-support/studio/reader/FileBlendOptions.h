#pragma once
// What sprite and particle nodes share on the XML road: the file they show
// ("FileData": "Path", "Plist" and, for sprites, "Type") and their blend
// function ("BlendFunc": "Src", "Dst"), written as an options table of the
// node's kind after the common node options.

#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/reader/NodeReader.h"

#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace studio {

struct XmlFileAndBlend {
    std::string path;
    std::string plistFile;
    int resourceType = 0;
    int blendSource = 1;
    int blendDestination = 771;
};

// With `typed` the "Type" attribute counts, and a sheet frame's sprite sheet
// is listed in the converted layout's root; without it the file is a local
// one.
XmlFileAndBlend readXmlFileAndBlend(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                    bool typed);

template <class OptionsBuilder>
flatbuffers::Offset<flatbuffers::Table> buildFileAndBlendTable(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder, bool typed)
{
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, builder);
    const XmlFileAndBlend read = readXmlFileAndBlend(objectData, builder, typed);
    const auto pathText = builder->CreateString(read.path);
    const auto plistText = builder->CreateString(read.plistFile);
    const auto resource = csb::CreateCsbResourceData(*builder, pathText, plistText, read.resourceType);
    const csb::CsbBlendFunc blend(read.blendSource, read.blendDestination);
    OptionsBuilder options(*builder);
    options.add_nodeOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(nodeOptions.o));
    options.add_fileNameData(resource);
    options.add_blendFunc(&blend);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

} // namespace studio

/*
 * Walks the child elements of an XML node once and collects the file reference and blend factors
 * into a plain struct. Values that the XML leaves out keep the struct's defaults, so a node
 * without "BlendFunc" gets 1 and 771. When an element or attribute is repeated, the last one read
 * wins.
 */
#include "editor-support/studio/reader/FileBlendOptions.h"

#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/reader/WidgetReader.h"

#include <tinyxml2.h>

#include <cstdlib>

namespace studio {

XmlFileAndBlend readXmlFileAndBlend(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                    bool typed)
{
    XmlFileAndBlend read;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string element = child->Name();
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            if (element == "FileData") {
                if (name == "Path") {
                    read.path = a->Value();
                } else if (name == "Type" && typed) {
                    // With typed false the type stays 0, so the sprite sheet step below is skipped
                    // too.
                    read.resourceType = WidgetReader::xmlResourceType(a->Value());
                } else if (name == "Plist") {
                    read.plistFile = a->Value();
                }
            } else if (element == "BlendFunc") {
                if (name == "Src") {
                    read.blendSource = std::atoi(a->Value());
                } else if (name == "Dst") {
                    read.blendDestination = std::atoi(a->Value());
                }
            }
        }
        // A sheet frame's sprite sheet is listed in the converted layout's
        // root.
        if (element == "FileData" && read.resourceType == 1) {
            // This runs after the attribute loop, so the sheet name is known even when "Type"
            // comes before "Plist". With no serializer the sheet is not listed, but the result is
            // the same.
            if (CsbSerializer* serializer = CsbSerializer::getInstance()) {
                serializer->addTexture(builder, read.plistFile);
            }
        }
    }
    return read;
}

} // namespace studio

/*
 * Writes and applies the record of a nested layout, but leaves the loading to others.
 * buildOptionsTable stores the common properties, the nested file's name with its ending changed
 * to .csb, and the timeline speed. applyOptionsTable passes on just the common properties, so the
 * name and speed in the table are for the code that loads the nested file.
 */
#include "editor-support/studio/reader/ProjectNodeReader.h"

#include "2d/core/Node.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/NodeReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace studio {

// Defines the instance without registering it, so the object factory does not learn of this reader
// here.
STUDIO_READER_INSTANCE(ProjectNodeReader)

flatbuffers::Offset<flatbuffers::Table> ProjectNodeReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, builder);

    // A record without the attribute plays at speed 1, which is also what the table then holds.
    float innerActionSpeed = 1.0f;
    if (const tinyxml2::XMLAttribute* speed = objectData->FindAttribute("InnerActionSpeed")) {
        innerActionSpeed = static_cast<float>(std::atof(speed->Value()));
    }
    std::string fileName;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement("FileData"); child;
         child = child->NextSiblingElement("FileData")) {
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            if (std::strcmp(a->Name(), "Path") == 0) {
                // The nested layout is always read in its binary form.
                const std::string path = a->Value();
                const std::size_t dot = path.rfind('.');
                // Everything from the last dot on is replaced: "ui/menu.csd" becomes
                // "ui/menu.csb", and "ui/menu" simply gains the ending. With several FileData
                // children the last path wins.
                fileName = (dot == std::string::npos ? path : path.substr(0, dot)) + ".csb";
            }
        }
    }

    // The string must be finished before the table builder starts, as flatbuffers does not allow
    // nested building.
    const auto fileNameText = builder->CreateString(fileName);
    csb::CsbProjectNodeOptionsBuilder options(*builder);
    options.add_nodeOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(nodeOptions.o));
    options.add_fileName(fileNameText);
    options.add_innerActionSpeed(innerActionSpeed);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void ProjectNodeReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    if (!table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbProjectNodeOptions*>(table);
    NodeReader::getInstance()->applyOptionsTable(node,
                                                 reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

e2d::Node* ProjectNodeReader::createNodeFromTable(const flatbuffers::Table* /*options*/)
{
    return nullptr;
}

bool ProjectNodeReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbProjectNodeOptions>(verifier, options);
}

} // namespace studio

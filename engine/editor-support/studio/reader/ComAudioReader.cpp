/*
 * Carries a sound record along two roads: from editor XML into an options table, and from a table
 * into a sound component. On the XML road, buildOptionsTable writes the common node options first,
 * then gathers the attributes of the element and its "FileData" children into one table. On the
 * table road the work is split: applyOptionsTable touches just the holder node's common
 * properties, while createComponentFromTable makes the component that carries the sound. Both
 * casts of the raw table rely on the caller passing a table of this kind, which verifyOptionsTable
 * can check beforehand.
 */
#include "editor-support/studio/reader/ComAudioReader.h"

#include "base/Log.h"
#include "editor-support/studio/CsbResourceNodes_generated.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "platform/SafeName.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

namespace studio {

ComAudioReader* ComAudioReader::getInstance()
{
    static ComAudioReader* instance = nullptr;
    // A failed allocation leaves the pointer null, so the caller gets null and the next call tries
    // again.
    if (!instance) {
        instance = new (std::nothrow) ComAudioReader();
    }
    return instance;
}

flatbuffers::Offset<flatbuffers::Table> ComAudioReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, builder);

    std::string name, path, plistFile;
    bool loop = false;
    int volume = 0;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string attribute = a->Name();
        if (attribute == "Loop") {
            loop = std::string(a->Value()) == "True";
        } else if (attribute == "Volume") {
            // Truncated toward zero; a value past the integer range reads 0.
            const double value = std::atof(a->Value());
            // The range check comes before the cast because converting an out-of-range double to
            // int is undefined. For example "-3.7" gives -3 and "3000000000" gives 0; a NaN fails
            // both comparisons and also gives 0.
            volume = value > -2147483649.0 && value < 2147483648.0 ? static_cast<int>(value) : 0;
        } else if (attribute == "Name") {
            name = a->Value();
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) != "FileData") {
            continue;
        }
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            const std::string attribute = a->Name();
            if (attribute == "Path") {
                path = a->Value();
            } else if (attribute == "Plist") {
                plistFile = a->Value();
            }
        }
    }

    // FlatBuffers cannot build a string or table while another table is open, so these are
    // finished before the options builder starts.
    const auto nameText = builder->CreateString(name);
    const auto pathText = builder->CreateString(path);
    const auto plistText = builder->CreateString(plistFile);
    const auto resource = csb::CreateCsbResourceData(*builder, pathText, plistText, 0);
    csb::CsbComAudioOptionsBuilder options(*builder);
    // The offset keeps its number; just its static type changes, from the generic table to the one
    // the field expects.
    options.add_nodeOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(nodeOptions.o));
    options.add_name(nameText);
    options.add_loop(loop);
    options.add_volume(volume);
    options.add_fileNameData(resource);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void ComAudioReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    if (!node || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbComAudioOptions*>(table);
    NodeReader::getInstance()->applyOptionsTable(node,
                                                 reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

e2d::Node* ComAudioReader::createNodeFromTable(const flatbuffers::Table* /*options*/)
{
    return nullptr;
}

ComAudio* ComAudioReader::createComponentFromTable(const flatbuffers::Table* table)
{
    if (!table) {
        return nullptr;
    }
    const auto* options = reinterpret_cast<const csb::CsbComAudioOptions*>(table);
    ComAudio* audio = ComAudio::create();
    if (!audio) {
        return nullptr;
    }
    const csb::CsbResourceData* resource = options->fileNameData();
    // A record without a resource, or with another resource type, still yields a component with
    // its loop flag and name, but setFile is not called.
    if (resource && resource->resourceType() == 0) {
        const std::string path = CsbFile::text(resource->path());
        // An empty path goes through to setFile, so a record that names no sound is not logged as
        // an unsafe name.
        if (path.empty() || e2d::isSafeRelativeName(path)) {
            audio->setFile(path.c_str());
        } else {
            e2d::log("audio record: sound '%s' is not a safe name; the component has no file", path.c_str());
        }
    }
    audio->setLoop(options->loop());
    audio->setName(CsbFile::text(options->name()));
    return audio;
}

bool ComAudioReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbComAudioOptions>(verifier, options);
}

} // namespace studio

/*
 * Turns armature records into nodes with a prepared animation. The build step flattens an XML
 * element into an options table; the apply step reads such a table, finds and registers the data
 * file, and sets the animation going or holds it; the create step makes the node, applies the
 * armature part and then the common node part. Order matters when applying: the data file is
 * registered before the armature is initialised by name, and the animation is fetched after that.
 */
#include "editor-support/studio/reader/ArmatureNodeReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/studio/CsbResourceNodes_generated.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <tinyxml2.h>

#include <new>
#include <string>

namespace studio {

namespace {

// The file name without folder and without its last suffix.
std::string armatureNameOf(const std::string& path)
{
    // Either kind of separator ends the folder part, and just the last suffix goes:
    // "fx/hero.v2.json" gives "hero.v2". A name without a dot stays whole, and ".json" gives an
    // empty name.
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

} // namespace

STUDIO_READER_REGISTERED(ArmatureNodeReader)

flatbuffers::Offset<flatbuffers::Table> ArmatureNodeReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    // Written before the options table is started, as are the strings and the file record below:
    // FlatBuffers cannot begin another table or string while a table is under construction.
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, builder);

    bool isLoop = false, isAutoPlay = false;
    std::string currentAnimationName, path;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string attribute = a->Name();
        if (attribute == "IsLoop") {
            // The comparison is exact: "True" switches the flag on, while "true" or "1" leaves it
            // off.
            isLoop = std::string(a->Value()) == "True";
        } else if (attribute == "IsAutoPlay") {
            isAutoPlay = std::string(a->Value()) == "True";
        } else if (attribute == "CurrentAnimationName") {
            currentAnimationName = a->Value();
        }
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) != "FileData") {
            continue;
        }
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            if (std::string(a->Name()) == "Path") {
                path = a->Value();
            }
        }
    }

    const auto pathText = builder->CreateString(path);
    const auto fileData = csb::CreateCsbArmatureFileData(*builder, 0, pathText);
    const auto animationText = builder->CreateString(currentAnimationName);
    csb::CsbArmatureNodeOptionsBuilder options(*builder);
    options.add_nodeOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(nodeOptions.o));
    options.add_fileData(fileData);
    options.add_isLoop(isLoop);
    options.add_isAutoPlay(isAutoPlay);
    options.add_currentAnimationName(animationText);
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void ArmatureNodeReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* armature = dynamic_cast<Armature*>(node);
    if (!armature || !table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbArmatureNodeOptions*>(table);
    // A record without file data gives an empty path, which the check below turns away before the
    // file system is asked.
    const std::string path = options->fileData() ? CsbFile::text(options->fileData()->path()) : std::string();
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    if (path.empty() || !e2d::isSafeRelativeName(path) || !files->isFileExist(path)) {
        return;
    }
    const std::string fullPath = files->fullPathForFilename(path);
    // For "/data/hero/hero.json" the folder added is "/data/hero"; a full path without a slash is
    // added whole.
    const std::size_t slash = fullPath.rfind('/');
    files->addSearchPath(slash == std::string::npos ? fullPath : fullPath.substr(0, slash));
    ArmatureDataManager::getInstance()->addArmatureFileInfo(fullPath);
    if (!armature->init(armatureNameOf(path))) {
        return;
    }
    ArmatureAnimation* animation = armature->getAnimation();
    if (!animation) {
        return;
    }
    const std::string animationName = CsbFile::text(options->currentAnimationName());
    if (options->isAutoPlay()) {
        animation->play(animationName, -1, options->isLoop() ? 1 : 0);
    } else {
        // Playing comes first because it selects the animation by name; gotoAndPause takes just a
        // frame and then holds it there.
        animation->play(animationName, -1, -1);
        animation->gotoAndPause(0);
    }
}

e2d::Node* ArmatureNodeReader::createNodeFromTable(const flatbuffers::Table* table)
{
    Armature* armature = Armature::create();
    if (!armature) {
        return nullptr;
    }
    // Nothing is reported back from here, so a record whose file cannot be used still yields a
    // node, and the common options below are applied to it all the same.
    applyOptionsTable(armature, table);
    if (table) {
        const auto* options = reinterpret_cast<const csb::CsbArmatureNodeOptions*>(table);
        // applyOptionsTable does not read the common node options itself, so applying a table to
        // an existing armature changes just the armature part.
        NodeReader::getInstance()->applyOptionsTable(
            armature, reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
    }
    return armature;
}

bool ArmatureNodeReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    // The methods above reach the table through an unchecked cast, and FlatBuffers accessors do no
    // bounds checks, so data from a file has to pass here first.
    return verifyTable<csb::CsbArmatureNodeOptions>(verifier, options);
}

} // namespace studio

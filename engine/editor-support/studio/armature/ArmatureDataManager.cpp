/*
 * Registers armatures, animations and textures by name and keeps, for each config file, a record
 * of the names and sprite sheets added on its behalf. The loading calls open a record, set whether
 * listed sheets are wanted and pass the path to the reader; the add methods write each name into
 * the record as well as the map. Unloading walks that record backwards into the maps and the
 * sprite-frame keeper. The mutex covers the maps alone, so the file records must stay on the main
 * thread.
 */
#include "editor-support/studio/armature/ArmatureDataManager.h"

#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/SpriteFrameKeeper.h"

#include <new>

namespace studio {

namespace {
ArmatureDataManager* s_armatureDataManager = nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    if (!s_armatureDataManager) {
        s_armatureDataManager = new (std::nothrow) ArmatureDataManager();
        // A failed init leaves the pointer null, so the next call tries again and callers have to
        // expect null.
        if (s_armatureDataManager && !s_armatureDataManager->init()) {
            delete s_armatureDataManager;
            s_armatureDataManager = nullptr;
        }
    }
    return s_armatureDataManager;
}

void ArmatureDataManager::destroyInstance()
{
    // The helpers go first, so the registry still exists while they shut down.
    SpriteFrameKeeper::purge();
    DataReaderHelper::purge();
    if (s_armatureDataManager) {
        s_armatureDataManager->release();
        // Cleared so that a later getInstance() builds a fresh registry instead of returning the
        // released one.
        s_armatureDataManager = nullptr;
    }
}

ArmatureDataManager::~ArmatureDataManager()
{
    _animationDatas.clear();
    _armatureDatas.clear();
    _textureDatas.clear();
    _fileRecords.clear();
}

bool ArmatureDataManager::init()
{
    std::lock_guard<std::mutex> lock(_mapMutex);
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    return true;
}

ConfigFileRecord& ArmatureDataManager::recordOf(const std::string& configFilePath)
{
    // Creates an empty record on first use, so a path has one as soon as a load is requested,
    // whatever the load yields.
    return _fileRecords[configFilePath];
}

const ConfigFileRecord* ArmatureDataManager::getConfigFileRecord(const std::string& configFilePath) const
{
    // Uses find rather than recordOf(), so that asking about a path does not create a record for
    // it.
    const auto found = _fileRecords.find(configFilePath);
    return found == _fileRecords.end() ? nullptr : &found->second;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath)
{
    // Works on a copy, so the walk does not depend on the stored entry. For an unknown path the
    // record is empty, the loops do nothing and the erase below removes the entry just created.
    const ConfigFileRecord record = recordOf(configFilePath);
    for (const std::string& name : record.armatures) {
        // Each removal takes the mutex itself. std::mutex is not recursive, so holding it around
        // these loops would deadlock.
        removeArmatureData(name);
    }
    for (const std::string& name : record.animations) {
        removeAnimationData(name);
    }
    for (const std::string& name : record.textures) {
        removeTextureData(name);
    }
    if (!record.plistFiles.empty()) {
        if (SpriteFrameKeeper* keeper = SpriteFrameKeeper::getInstance()) {
            // A sheet added twice for this file is listed twice and so removed twice, matching the
            // number of adds.
            for (const std::string& plist : record.plistFiles) {
                keeper->removeSpriteFrameFromFile(plist);
            }
        }
    }
    _fileRecords.erase(configFilePath);
    // Without this step the reader would still count the path as loaded and a later add could not
    // load it again.
    if (DataReaderHelper* reader = DataReaderHelper::getInstance()) {
        reader->removeConfigFile(configFilePath);
    }
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath)
{
    recordOf(configFilePath);
    // Set before the reader runs, because readers consult it through isAutoLoadSpriteFile() to
    // decide on the sheets a file lists.
    _autoLoadSpriteFile = true;
    if (DataReaderHelper* reader = DataReaderHelper::getInstance()) {
        reader->addDataFromFile(configFilePath);
    }
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath)
{
    recordOf(configFilePath);
    _autoLoadSpriteFile = false;
    if (DataReaderHelper* reader = DataReaderHelper::getInstance()) {
        reader->addDataFromFile(configFilePath);
    }
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath, e2d::Ref* target,
                                                   e2d::SEL_SCHEDULE selector)
{
    recordOf(configFilePath);
    _autoLoadSpriteFile = true;
    if (DataReaderHelper* reader = DataReaderHelper::getInstance()) {
        // The two empty paths stand for image and sheet, as this form has no separate sheet to
        // pass on.
        reader->addDataFromFileAsync("", "", configFilePath, target, selector);
    }
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                                   const std::string& configFilePath, e2d::Ref* target,
                                                   e2d::SEL_SCHEDULE selector)
{
    recordOf(configFilePath);
    _autoLoadSpriteFile = false;
    if (DataReaderHelper* reader = DataReaderHelper::getInstance()) {
        reader->addDataFromFileAsync(imagePath, plistPath, configFilePath, target, selector);
    }
    // The sheet is recorded and given to the keeper during this call, without waiting for the
    // queued config file to complete.
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath)
{
    // Pushed without a check for duplicates, so the record counts adds and
    // removeArmatureFileInfo() can undo each of them.
    recordOf(configFilePath).plistFiles.push_back(plistPath);
    if (SpriteFrameKeeper* keeper = SpriteFrameKeeper::getInstance()) {
        keeper->addSpriteFrameFromFile(plistPath, imagePath);
    }
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
                                          const std::string& configFilePath)
{
    // The record is written before the lock is taken, since the mutex does not guard the records;
    // the lock is needed for the map, which the loader thread may be reading.
    recordOf(configFilePath).armatures.push_back(id);
    std::lock_guard<std::mutex> lock(_mapMutex);
    _armatureDatas.insert(id, armatureData);
}

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
                                           const std::string& configFilePath)
{
    recordOf(configFilePath).animations.push_back(id);
    std::lock_guard<std::mutex> lock(_mapMutex);
    _animationDatas.insert(id, animationData);
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
                                         const std::string& configFilePath)
{
    recordOf(configFilePath).textures.push_back(id);
    std::lock_guard<std::mutex> lock(_mapMutex);
    _textureDatas.insert(id, textureData);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id)
{
    // The lock protects the lookup, not the object: the caller uses the returned pointer after the
    // mutex is released.
    std::lock_guard<std::mutex> lock(_mapMutex);
    return _armatureDatas.at(id);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mapMutex);
    return _animationDatas.at(id);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mapMutex);
    return _textureDatas.at(id);
}

void ArmatureDataManager::removeArmatureData(const std::string& id)
{
    // Removes the map entry but leaves the id in the file's record, so unloading that file later
    // asks for the same id again.
    std::lock_guard<std::mutex> lock(_mapMutex);
    _armatureDatas.erase(id);
}

void ArmatureDataManager::removeAnimationData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mapMutex);
    _animationDatas.erase(id);
}

void ArmatureDataManager::removeTextureData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mapMutex);
    _textureDatas.erase(id);
}

bool ArmatureDataManager::copyBoneParents(const std::string& armatureName,
                                          std::unordered_map<std::string, std::string>* parents)
{
    std::lock_guard<std::mutex> lock(_mapMutex);
    ArmatureData* armature = _armatureDatas.at(armatureName);
    if (!armature || !parents) {
        return false;
    }
    // Copies strings while the lock is held, so the loader thread keeps no pointer to a bone the
    // main thread might remove. A bone "hand" whose parentName is "arm" gives the entry "hand" to
    // "arm"; entries already in the caller's map stay unless a bone has the same name.
    for (const auto& entry : armature->bones) {
        (*parents)[entry.first] = entry.second->parentName;
    }
    return true;
}

} // namespace studio

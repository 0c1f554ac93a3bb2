#pragma once
// The process-wide registry of loaded armature data: armatures, animations
// and textures by name. It loads armature files through DataReaderHelper and
// remembers what each file contributed (names and sprite sheets), so that a
// file can be unloaded as a whole.
//
// Main thread. The armature loader thread never stores here: it hands its
// decoded objects back to the main thread, which stores them. The maps are
// still guarded by one lock, because that thread looks armatures of earlier
// files up while it decodes animations.

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Timer.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/TextureData.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace studio {

struct ConfigFileRecord {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

class ArmatureDataManager : public e2d::Ref {
public:
    static ArmatureDataManager* getInstance();
    // Destroys the sprite-frame keeper and the file reader (which forgets
    // every loaded path), then the manager.
    static void destroyInstance();

    ~ArmatureDataManager() override;

    virtual bool init();
    // Unloads what the file stored (by name: a later file's object of the
    // same name goes too), releases its sprite sheets and lets the reader
    // load the file again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    // Loads the file now, with the sprite sheets the file lists.
    void addArmatureFileInfo(const std::string& configFilePath);
    // Loads the file now, without its listed sheets, then adds the given one.
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    // Queues the file for the loader thread; the selector is called on the
    // target with the loading progress (0..1] as requests complete.
    void addArmatureFileInfoAsync(const std::string& configFilePath, e2d::Ref* target, e2d::SEL_SCHEDULE selector);
    void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                  const std::string& configFilePath, e2d::Ref* target, e2d::SEL_SCHEDULE selector);

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");

    void addArmatureData(const std::string& id, ArmatureData* armatureData, const std::string& configFilePath = "");
    void addAnimationData(const std::string& id, AnimationData* animationData, const std::string& configFilePath = "");
    void addTextureData(const std::string& id, TextureData* textureData, const std::string& configFilePath = "");

    ArmatureData* getArmatureData(const std::string& id);
    AnimationData* getAnimationData(const std::string& id);
    TextureData* getTextureData(const std::string& id);

    void removeArmatureData(const std::string& id);
    void removeAnimationData(const std::string& id);
    void removeTextureData(const std::string& id);

    // Main thread only (unlocked views).
    const e2d::Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }
    const e2d::Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }
    const e2d::Map<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }

    // Whether readers add the sprite sheets a file lists (set by the
    // addArmatureFileInfo forms).
    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    // Null when nothing of the path was recorded.
    const ConfigFileRecord* getConfigFileRecord(const std::string& configFilePath) const;

    // The parent name of every bone of the named armature (false when there
    // is no such armature). Safe from the loader thread.
    bool copyBoneParents(const std::string& armatureName, std::unordered_map<std::string, std::string>* parents);

protected:
    ArmatureDataManager() = default;

private:
    ConfigFileRecord& recordOf(const std::string& configFilePath);

    // Guards the three maps: the loader thread reads armatures while the
    // main thread stores and removes.
    mutable std::mutex _mapMutex;
    e2d::Map<std::string, ArmatureData*> _armatureDatas;
    e2d::Map<std::string, AnimationData*> _animationDatas;
    e2d::Map<std::string, TextureData*> _textureDatas;
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, ConfigFileRecord> _fileRecords;
};

} // namespace studio

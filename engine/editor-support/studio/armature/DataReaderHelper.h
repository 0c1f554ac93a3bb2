#pragma once
// Loads armature files into the ArmatureDataManager: ".xml" (the older
// exporter), ".json"/".exportjson" (the editor's export) and ".csb" (binary
// documents). A file is read once until it is removed again; a load runs at
// once on the calling thread, or on the armature loader thread, in which case
// the main thread stores the results and adds the sprite sheets in a later
// frame, one request per frame, and reports progress to the caller.
//
// Files are outside input: sizes and counts are bounded before anything is
// allocated, data names are checked before they are joined to the file's
// folder, and an armature whose bones name unknown parents or form a cycle,
// or a movement whose key frames run backwards or outside the movement, is
// refused with one log line (the rest of the file still loads).

#include "base/Ref.h"
#include "base/Timer.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/TextureData.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace studio {

class BinDocLoader;
struct stExpBinNode;

enum ConfigKind { CONFIG_XML = 0, CONFIG_JSON = 1, CONFIG_BINARY = 2, CONFIG_UNKNOWN = 3 };

struct AsyncLoadRequest {
    std::string filePath;
    std::string fileContent;
    int configKind = CONFIG_XML;
    std::string baseFolder;
    e2d::Ref* target = nullptr;
    e2d::SEL_SCHEDULE selector = nullptr;
    bool autoLoadSpriteFile = false;
    std::string imagePath;
    std::string plistPath;
};

struct DecodeContext {
    // None for a load on the calling thread.
    AsyncLoadRequest* request = nullptr;
    // Sprite sheets (paths without suffix) the main thread adds for an
    // asynchronous load.
    std::deque<std::string> sheetQueue;
    float contentScale = 0.0f;
    // The file's key in the manager's records.
    std::string filePath;
    // filePath up to and including its last "/".
    std::string baseFolder;
    float exporterVersion = 0.0f;
    // The version of the armature decoded last; later decoding follows it.
    float dataVersion = 0.0f;

    // What an asynchronous load decoded, each with one reference, stored by
    // the main thread when the request completes.
    std::vector<ArmatureData*> armatures;
    std::vector<AnimationData*> animations;
    std::vector<TextureData*> textures;
    // Objects the loader thread dropped; they are destroyed with the
    // context on the main thread.
    std::vector<e2d::Ref*> discarded;

    DecodeContext() = default;
    ~DecodeContext();
    DecodeContext(const DecodeContext&) = delete;
    DecodeContext& operator=(const DecodeContext&) = delete;
};

class DataReaderHelper : public e2d::Ref {
public:
    // Bound of an armature file's size.
    static constexpr std::int64_t kMaxFileSize = 32 * 1024 * 1024;
    // Bound of the easing parameters of one key frame.
    static constexpr int kMaxEasingParams = 64;
    // Bound of the children walked below one node of any format.
    static constexpr std::size_t kMaxChildren = 100000;

    static DataReaderHelper* getInstance();
    // Forgets every loaded path and releases the helper (which stops the
    // loader thread and drops what it has not handed back).
    static void purge();

    ~DataReaderHelper() override;

    void addDataFromFile(const std::string& filePath);
    void addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath, const std::string& filePath,
                              e2d::Ref* target, e2d::SEL_SCHEDULE selector);
    // Lets the file be loaded again.
    void removeConfigFile(const std::string& filePath);

    // The decoders of whole files; they store through the context.
    static void addDataFromXml(const std::string& content, DecodeContext* context);
    static void addDataFromJson(const std::string& content, DecodeContext* context);
    static void addDataFromBinary(const std::string& content, DecodeContext* context);

    // The completion step, once per frame on the main thread while
    // asynchronous requests are pending.
    void onAsyncDataLoaded(float delta);

    // For tests: whether the path is among the loaded files.
    static bool isLoaded(const std::string& filePath);
    std::uint64_t getPendingCount() const { return _pendingCount; }

protected:
    DataReaderHelper() = default;

private:
    static ConfigKind kindOf(const std::string& filePath);
    static std::string baseFolderOf(const std::string& filePath);
    // Reads the file (bounded); false with a log line when it cannot.
    bool readContent(const std::string& filePath, ConfigKind kind, std::string* content);
    static void decode(ConfigKind kind, const std::string& content, DecodeContext* context);
    void loadLoop();
    void stopLoader();
    void finishContext(DecodeContext* context);

    // Wakes the loader thread when a request is queued or quitting is asked.
    std::condition_variable _sleepCondition;
    std::unique_ptr<std::thread> _loaderThread;
    // Guards _requestQueue and _quitRequested, so that a request queued
    // between the loader's look and its sleep still wakes it.
    std::mutex _sleepMutex;
    // Guards _resultQueue.
    std::mutex _resultQueueMutex;
    // Held by the main thread around file reads and sprite-sheet additions.
    std::mutex _fileMutex;
    std::uint64_t _pendingCount = 0;
    std::uint64_t _totalCount = 0;
    bool _quitRequested = false;
    std::deque<std::unique_ptr<AsyncLoadRequest>> _requestQueue;
    std::deque<std::unique_ptr<DecodeContext>> _resultQueue;
    bool _scheduled = false;
};

} // namespace studio

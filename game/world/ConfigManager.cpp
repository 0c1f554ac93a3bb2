/*
 * Turns the bytes of the two configuration files into FrameData and FrameIndex objects, which the
 * manager owns and lends out as plain pointers. Frame data is parsed into a temporary list and
 * merged only once the whole file has been accepted, whereas action records go straight into the
 * index of their id. The two also treat repeats differently: the first frame data of an id stays,
 * but a later action record overwrites its cell. Lookups answer null or an empty list on a miss,
 * so they can be asked before anything is loaded.
 */
#include "world/ConfigManager.h"

#include "base/Log.h"
#include "connection/MyByteArray.h"
#include "platform/FileUtils.h"
#include "world/FrameData.h"
#include "world/FrameIndex.h"

#include <cstdlib>
#include <vector>

namespace e2d {

namespace {

ConfigManager* s_configManager = nullptr;

// The id that starts the name before its last ".", as atoi reads it.
int32_t configIdFromName(const std::string& name)
{
    // Only the last dot cuts: "12.5.png" leaves "12.5", which reads as 12. A name without leading
    // digits, such as "hero.png", gives 0 and is skipped by the loader.
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    return static_cast<int32_t>(std::atoi(stem.c_str()));
}

} // namespace

ConfigManager* ConfigManager::getInstance()
{
    if (!s_configManager)
        s_configManager = new ConfigManager();
    return s_configManager;
}

void ConfigManager::destoryInstance()
{
    delete s_configManager;
    s_configManager = nullptr;
}

ConfigManager::ConfigManager() = default;
ConfigManager::~ConfigManager() = default;

// A file that cannot be read changes nothing. The result of the byte reader is dropped because a
// refusal has already been logged there.
void ConfigManager::loadBizConfig(int32_t type, const std::string& path)
{
    const Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull())
        return;
    loadBizConfigBytes(type, data.getBytes(), static_cast<size_t>(data.getSize()), path);
}

void ConfigManager::loadActionConfig(const std::string& path)
{
    const Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull())
        return;
    loadActionConfigBytes(data.getBytes(), static_cast<size_t>(data.getSize()), path);
}

bool ConfigManager::loadBizConfigBytes(int32_t type, const uint8_t* data, size_t size, const std::string& sourceName)
{
    std::unique_ptr<MyByteArray> in(MyByteArray::create(data, size));
    if (!in)
        return true;
    // The first byte must be 1; other content is ignored without counting as refused.
    if (in->readUByte() != 1)
        return true;
    in->readUByte();
    const int32_t entryCount = in->readInt();
    // Holds the entries until the end, so a refusal halfway leaves the lookups as they were.
    std::vector<std::unique_ptr<FrameData>> parsed;
    size_t records = 0;
    // Past the end every entry reads as an empty name (id 0) and adds
    // nothing, so the loop stops there instead of walking a forged count.
    for (int32_t e = 0; e < entryCount && in->getBytesAvailable() > 0; ++e) {
        const int nameLength = in->readUByte();
        const int32_t id = configIdFromName(in->readStringByLen(nameLength));
        // Such an entry is taken to end with its name: no further field is read before the next
        // one.
        if (id < 1)
            continue;
        in->readUByte();
        const int32_t height = in->readInt();
        const uint8_t dirCount = in->readUByte();
        in->readUByte();
        const int keyFrames = in->readUByte();
        // Each byte says how many frames a key frame lasts; their sum is the number of frames per
        // direction.
        std::vector<uint8_t> perKeyFrame(static_cast<size_t>(keyFrames));
        size_t frameCount = 0;
        for (auto& n : perKeyFrame) {
            n = in->readUByte();
            frameCount += n;
        }
        const size_t entryRecords = size_t(dirCount) * frameCount;
        records += entryRecords;
        // Checked before the entry's table is allocated. With 8 directions and key frames of 2, 3
        // and 3 frames it expands to 8 x 8 = 64 records; 255 directions of 300 frames make 76500,
        // over the 65536 allowed per entry, and the file is refused.
        if (entryRecords > kMaxRecordsPerEntry || records > kMaxRecordsPerFile) {
            log("ConfigManager: frame data %s refused: entry %d expands to %zu frames", sourceName.c_str(), id,
                entryRecords);
            return false;
        }
        auto frameData = std::make_unique<FrameData>(id, height, dirCount, std::move(perKeyFrame));
        for (int d = 0; d < dirCount; ++d) {
            for (int k = 0; k < keyFrames; ++k) {
                FrameData::Record values{};
                // The file stores one record per direction and key frame, however many frames that
                // covers, so it is read even for a length of 0 to keep the following reads
                // aligned.
                for (auto& v : values)
                    v = in->readShort();
                frameData->setKeyFrame(d, k, values);
            }
        }
        parsed.push_back(std::move(frameData));
    }
    auto& byId = _frameData[type];
    for (auto& frameData : parsed) {
        const int32_t id = frameData->BinID();
        // The first record of a (type, id) stays.
        if (!byId.count(id))
            byId[id] = std::move(frameData);
    }
    return true;
}

bool ConfigManager::loadActionConfigBytes(const uint8_t* data, size_t size, const std::string& sourceName)
{
    (void)sourceName;
    std::unique_ptr<MyByteArray> in(MyByteArray::create(data, size));
    if (!in)
        return true;
    if (in->readUByte() != 1)
        return true;
    const int recordCount = in->readShort();
    std::vector<uint8_t> bytes;
    for (int r = 0; r < recordCount && in->getBytesAvailable() > 0; ++r) {
        const int32_t id = in->readUByte();
        const int row = in->readUByte();
        const int column = in->readUByte();
        const int n = in->readUByte();
        // Sized by a single byte, so at most 255 whatever the file claims.
        bytes.assign(static_cast<size_t>(n), 0);
        for (auto& b : bytes)
            b = in->readUByte();
        auto& index = _frameIndexes[id];
        // The first record of an id fixes the index length, even if its row or column is then
        // rejected. After a first record of 4 bytes, GetValue answers positions 0 to 3 only, also
        // in cells given more.
        if (!index)
            index = std::make_unique<FrameIndex>(n);
        // Tested after the bytes are consumed, so a rejected record does not shift the next one.
        if (row >= FrameIndex::kRows || column >= FrameIndex::kColumns)
            continue;
        index->setCell(row, column, bytes.data(), n);
    }
    return true;
}

FrameData* ConfigManager::getFrameData(int32_t type, int32_t id) const
{
    auto byType = _frameData.find(type);
    if (byType == _frameData.end())
        return nullptr;
    auto it = byType->second.find(id);
    return it == byType->second.end() ? nullptr : it->second.get();
}

FrameIndex* ConfigManager::getFrameIndex(int32_t id) const
{
    auto it = _frameIndexes.find(id);
    return it == _frameIndexes.end() ? nullptr : it->second.get();
}

ValueVector ConfigManager::getConfigData(int32_t type, int32_t id, int direction, int frame) const
{
    // Stays empty on a miss, which tells it apart from a record of zeros. A hit has ten values:
    // the seven fields, then direction count, frame count and file id.
    ValueVector result;
    const FrameData* data = getFrameData(type, id);
    if (!data || direction < 0 || direction >= data->DirCount() || frame < 0 || frame >= data->FrameCount())
        return result;
    for (int field = 0; field < FrameData::kFieldCount; ++field)
        result.emplace_back(data->GetValue(direction, frame, field));
    result.emplace_back(static_cast<int>(data->DirCount()));
    result.emplace_back(static_cast<int>(data->FrameCount()));
    result.emplace_back(static_cast<int>(data->FileID()));
    return result;
}

} // namespace e2d

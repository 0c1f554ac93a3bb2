#include "game/world/FrameConfigFixture.h"

#include "world/ConfigManager.h"
#include "world/FrameData.h"
#include "world/FrameIndex.h"

#include <gtest/gtest.h>

#include <string>

using namespace e2d;

namespace {

using Rec = std::array<int16_t, 7>;

bool loadData(ConfigManager& config, int type, const std::string& bytes)
{
    return config.loadBizConfigBytes(type, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test");
}

bool loadIndex(ConfigManager& config, const std::string& bytes)
{
    return config.loadActionConfigBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test");
}

TEST(ConfigManagerTest, EntryNamesGiveIds)
{
    struct Case {
        const char* name;
        int id;
    };
    for (const Case& c :
         {Case{"1200.png", 1200}, Case{"12.5.png", 12}, Case{"abc.png", 0}, Case{"77", 77}, Case{"-3.png", 0}}) {
        SCOPED_TRACE(c.name);
        ConfigManager config;
        framefx::Entry entry{c.name, 90, 1, {1}, {Rec{1, 2, 3, 4, 5, 6, 0}}};
        // A second entry after it proves the first one ended where it should.
        framefx::Entry next{"999.png", 10, 1, {1}, {Rec{9, 9, 9, 9, 9, 9, 9}}};
        ASSERT_TRUE(loadData(config, 1, framefx::encodeFrameData({entry, next})));
        if (c.id > 0) {
            ASSERT_NE(config.getFrameData(1, c.id), nullptr);
            EXPECT_EQ(config.getFrameData(1, c.id)->getHight(), 90);
        }
        ASSERT_NE(config.getFrameData(1, 999), nullptr);
        EXPECT_EQ(config.getFrameData(1, 999)->GetValue(0, 0, 0), 9);
    }
}

TEST(ConfigManagerTest, KeyFramesExpandIntoFrames)
{
    ConfigManager config;
    framefx::Entry entry{"5.png",
                         120,
                         2,
                         {3, 0, 2},
                         {Rec{1, 1, 10, 10, -2, 3, 0}, Rec{7, 7, 7, 7, 7, 7, 7}, Rec{3, 3, 30, 30, 4, -5, 2},
                          Rec{11, 0, 0, 0, 0, 0, 0}, Rec{12, 0, 0, 0, 0, 0, 0}, Rec{13, 0, 0, 0, 0, 0, 0}}};
    ASSERT_TRUE(loadData(config, 2, framefx::encodeFrameData({entry})));
    FrameData* data = config.getFrameData(2, 5);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->BinID(), 5);
    EXPECT_EQ(data->DirCount(), 2);
    EXPECT_EQ(data->KeyFrameCount(), 3);
    EXPECT_EQ(data->FrameCount(), 5);
    EXPECT_EQ(data->FileID(), 0);
    EXPECT_EQ(data->Rotated(), 0);
    struct Case {
        int dir, frame, field, value;
    };
    for (const Case& c :
         {Case{0, 0, 0, 1}, Case{0, 2, 4, -2}, Case{0, 3, 0, 3}, Case{0, 4, 6, 2}, Case{0, 4, 5, -5}, Case{1, 0, 0, 11},
          Case{1, 3, 0, 13}, Case{0, 0, 7, 0}, Case{0, 0, -1, 0}, Case{2, 0, 0, 0}, Case{-1, 0, 0, 0}, Case{0, 5, 0, 0},
          Case{0, -1, 0, 0}, Case{256, 0, 0, 1}, Case{0, 65536 + 3, 0, 3}}) {
        EXPECT_EQ(data->GetValue(c.dir, c.frame, c.field), c.value) << c.dir << "/" << c.frame << "/" << c.field;
    }
    const e2d::ValueVector values = config.getConfigData(2, 5, 0, 3);
    ASSERT_EQ(values.size(), 10u);
    const int expected[10] = {3, 3, 30, 30, 4, -5, 2, 2, 5, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(values[static_cast<size_t>(i)].asInt(), expected[i]);
    EXPECT_TRUE(config.getConfigData(2, 5, 0, 5).empty());
    EXPECT_TRUE(config.getConfigData(2, 5, 2, 0).empty());
    EXPECT_TRUE(config.getConfigData(2, 6, 0, 0).empty());
    EXPECT_TRUE(config.getConfigData(3, 5, 0, 0).empty());
}

TEST(ConfigManagerTest, FirstRecordOfATypeAndIdStays)
{
    ConfigManager config;
    framefx::Entry first{"8.png", 1, 1, {1}, {Rec{1, 0, 0, 0, 0, 0, 0}}};
    framefx::Entry again{"8.jpg", 2, 1, {1}, {Rec{2, 0, 0, 0, 0, 0, 0}}};
    framefx::Entry after{"9.png", 3, 1, {1}, {Rec{3, 0, 0, 0, 0, 0, 0}}};
    ASSERT_TRUE(loadData(config, 1, framefx::encodeFrameData({first, again, after})));
    EXPECT_EQ(config.getFrameData(1, 8)->getHight(), 1);
    EXPECT_EQ(config.getFrameData(1, 9)->getHight(), 3) << "the dropped entry was read completely";
    ASSERT_TRUE(loadData(config, 1, framefx::encodeFrameData({again})));
    EXPECT_EQ(config.getFrameData(1, 8)->getHight(), 1);
    ASSERT_TRUE(loadData(config, 4, framefx::encodeFrameData({again})));
    EXPECT_EQ(config.getFrameData(4, 8)->getHight(), 2) << "types are separate";
}

TEST(ConfigManagerTest, WrongVersionTruncatedAndOversizedFiles)
{
    ConfigManager config;
    framefx::Entry entry{"8.png", 1, 1, {2}, {Rec{1, 2, 3, 4, 5, 6, 2}}};
    EXPECT_TRUE(loadData(config, 1, framefx::encodeFrameData({entry}, 2)));
    EXPECT_EQ(config.getFrameData(1, 8), nullptr);

    std::string truncated = framefx::encodeFrameData({entry});
    truncated.resize(truncated.size() - 6);
    ASSERT_TRUE(loadData(config, 1, truncated));
    ASSERT_NE(config.getFrameData(1, 8), nullptr);
    EXPECT_EQ(config.getFrameData(1, 8)->GetValue(0, 1, 3), 4);
    EXPECT_EQ(config.getFrameData(1, 8)->GetValue(0, 1, 4), 0) << "missing bytes read as 0";

    // 255 directions of 255 x 255 frames would be a quarter gigabyte.
    framefx::Entry huge{"10.png", 1, 255, std::vector<uint8_t>(255, 255), {}};
    framefx::Entry fine{"11.png", 1, 1, {1}, {Rec{}}};
    EXPECT_FALSE(loadData(config, 1, framefx::encodeFrameData({fine, huge})));
    EXPECT_EQ(config.getFrameData(1, 11), nullptr) << "a refused file adds nothing";

    std::string forgedCount = framefx::encodeFrameData({fine});
    forgedCount[2] = forgedCount[3] = forgedCount[4] = '\xff';
    forgedCount[5] = '\x7f';
    EXPECT_TRUE(loadData(config, 1, forgedCount));
    EXPECT_NE(config.getFrameData(1, 11), nullptr);
}

TEST(ConfigManagerTest, FrameIndexCells)
{
    ConfigManager config;
    ASSERT_TRUE(loadIndex(config, framefx::encodeFrameIndex({
                                      {3, 0, 0, {10, 11, 12}},
                                      {3, 19, 7, {20, 21, 22}},
                                      {3, 20, 0, {99, 99, 99}}, // outside: dropped
                                      {3, 0, 8, {99, 99, 99}},
                                      {3, 0, 0, {30}},            // in place, shorter
                                      {3, 1, 1, {1, 2, 3, 4, 5}}, // longer than the id's length
                                      {4, 2, 2, {5, 6}},
                                  })));
    FrameIndex* index = config.getFrameIndex(3);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->getLength(), 3);
    struct Case {
        int row, column, position, value;
    };
    for (const Case& c : {Case{0, 0, 0, 30}, Case{0, 0, 1, 11}, Case{0, 0, 2, 12}, Case{0, 0, 3, 255},
                          Case{19, 7, 2, 22}, Case{20, 0, 0, 255}, Case{0, 8, 0, 255}, Case{1, 1, 2, 3},
                          Case{1, 1, 4, 255}, Case{2, 2, 0, 255}, Case{-1, 0, 0, 255}, Case{0, 0, -1, 255}}) {
        EXPECT_EQ(index->GetValue(c.row, c.column, c.position), c.value)
            << c.row << "/" << c.column << "/" << c.position;
    }
    ASSERT_NE(config.getFrameIndex(4), nullptr);
    EXPECT_EQ(config.getFrameIndex(4)->GetValue(2, 2, 1), 6);
    EXPECT_EQ(config.getFrameIndex(5), nullptr);

    ConfigManager other;
    EXPECT_TRUE(loadIndex(other, framefx::encodeFrameIndex({{3, 0, 0, {1}}}, 0)));
    EXPECT_EQ(other.getFrameIndex(3), nullptr);
}

TEST(ConfigManagerTest, SingletonStartsEmptyAgain)
{
    ConfigManager* config = ConfigManager::getInstance();
    ASSERT_TRUE(loadData(*config, 1, framefx::encodeFrameData({{"8.png", 1, 1, {1}, {Rec{}}}})));
    ASSERT_NE(config->getFrameData(1, 8), nullptr) << "the record must load for its absence below to mean anything";
    EXPECT_EQ(ConfigManager::getInstance(), config);
    ConfigManager::destoryInstance();
    EXPECT_EQ(ConfigManager::getInstance()->getFrameData(1, 8), nullptr);
    ConfigManager::destoryInstance();
}

} // namespace

#pragma once
// The current map of the world: the ".mapo" file with its logic grid
// (walkability, see-through flag and area per cell) and area table, the
// per-frame dynamic cell flags the sprite manager fills, cell/pixel
// conversions, and the decorations of the engine layer the map is drawn into
// (mini map, exits, map effects, safe-area outlines). Tiles are streamed by
// the owned MapTile. Not a node: it holds nodes. Main thread only.
//
// Map files come from outside: every count and size is bounded before it is
// used, and a file whose grid would be absurd or whose runs overflow the grid
// is refused with one log line.

#include "math/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2d {
class Layer;
class Node;
class Sprite;
} // namespace e2d

class MapDownloadListener;
class MapTile;

class MapBackgroundLayer {
public:
    static constexpr int kCellWidth = 50;
    static constexpr int kCellHeight = 34;
    static constexpr int kSwitchCount = 9;
    // Cells per side a map may have; real maps stay far below.
    static constexpr int kMaxLogicSide = 4096;
    static constexpr size_t kMaxCells = size_t(2048) * 2048;

    // Dynamic cell flags.
    static constexpr uint8_t kFlagPlayer = 1;
    static constexpr uint8_t kFlagMonster = 2;
    static constexpr uint8_t kFlagOther = 4;

    struct ExitInfo {
        std::string mapId;
        std::string exitName;
        std::string titleImage;
        int x = 0;
        int y = 0;
        int effectId = 0;
        bool blend = false;
    };

    MapBackgroundLayer();
    virtual ~MapBackgroundLayer();
    MapBackgroundLayer(const MapBackgroundLayer&) = delete;
    MapBackgroundLayer& operator=(const MapBackgroundLayer&) = delete;

    // Reads "map/<resName>.mapo" through FileUtils. False when the file is
    // missing, empty or refused; the names and sizes stay stored.
    bool InitMap(const std::string& mapId, const std::string& mapName, const std::string& resName);
    // The file's bytes as InitMap reads them (also the fuzzing entry).
    bool loadMapBytes(const uint8_t* data, size_t size, const std::string& sourceName);

    void changeMapAndResNotChange(const std::string& mapId, const std::string& mapName);

    void attach(e2d::Layer* layer);
    void detach();
    // x from the map's left edge, y from its top edge, in pixels. True when
    // every visible tile is shown.
    virtual bool render(int x, int y);

    void addSafeArea(int x, int y, int halfWidth, int halfHeight, int effectId);
    void initSafeAreaEffect(int x, int y, int halfWidth, int halfHeight, int effectId);
    void addMapExits(const std::string& mapId, const std::string& exitName, const std::string& titleImage, int x, int y,
                     int effectId, bool blend);
    void addMapEffect(int x, int y, int effectId, bool blend, int loopCount);
    void remMapEffect(int x, int y, int effectId);

    void setGhostBlock(int x, int y, int flags);
    void resetMapBlockBySprite();
    void setAreaBlockState(int areaId, bool blocked);

    bool getLogicBlock(int x, int y) const;
    int getLogicState(int x, int y) const;
    bool checkCellIsAlpha(int x, int y, bool withSprites) const;
    bool getAreaPk(int areaId) const;
    bool posIsInMap(int x, int y) const;
    e2d::Vec2 logicPos2PixesPos(int x, int y) const;
    e2d::Vec2 pixesPos2LogicPos(float px, float py) const;

    e2d::Sprite* addImage2Map(int z);
    static void runFadeAction(e2d::Node* node);

    void setSwitch(int index, int value);
    int getSwitch(int index) const;

    static void setGridSize(unsigned width, unsigned height);

    const std::string& getMapID() const { return mapId_; }
    const std::string& getMapName() const { return mapName_; }
    const std::string& getResName() const { return resName_; }
    int getPixesWidth() const { return pixesWidth_; }
    int getPixesHeight() const { return pixesHeight_; }
    int getLogicWidth() const { return logicWidth_; }
    int getLogicHeight() const { return logicHeight_; }
    int getTileWidth() const { return tileWidth_; }
    int getTileHeight() const { return tileHeight_; }
    int getVersion() const { return version_; }
    float getWindowWidth() const { return winWidth_; }
    float getWindowHeight() const { return winHeight_; }
    const e2d::Vec2& getScreenPoint() const { return screenPoint_; }
    bool isAttached() const { return attached_; }
    bool needsRedraw() const { return redraw_; }
    bool hasGrid() const { return !grid_.empty(); }
    e2d::Layer* getLayer() const { return layer_; }
    MapTile* getMapTile() const { return tiles_.get(); }
    // Raw 16-bit cell value (0 outside the grid).
    uint16_t getCellValue(int x, int y) const;
    uint8_t getDynamicFlags(int x, int y) const;

    // Window size used in place of the director's (tests, tools without one).
    void setWindowSize(float width, float height);

private:
    struct SafeArea {
        int x, y, halfWidth, halfHeight, effectId;
    };
    struct PendingEffect {
        int x, y, effectId, loopCount;
        bool blend;
    };

    bool inGrid(int x, int y) const
    {
        return static_cast<unsigned>(x) < static_cast<unsigned>(logicWidth_) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(logicHeight_);
    }
    size_t cellIndex(int x, int y) const { return size_t(x) + size_t(y) * size_t(logicWidth_); }
    void takeDirectorSizes();
    void setupMiniMap();
    void createMiniMapSprite(const std::string& file);
    void createExit(const ExitInfo& info);
    void createEffect(int x, int y, int effectId, bool blend, int loopCount);
    void drawEffectLine(int ax, int ay, int bx, int by, int effectId);
    void clearMiniMapListener();

    int version_ = 0;
    std::string mapId_;
    std::string mapName_;
    std::string resName_;
    float winWidth_ = 0;
    float winHeight_ = 0;
    int logicWidth_ = 0;
    int logicHeight_ = 0;
    int pixesWidth_ = 0;
    int pixesHeight_ = 0;
    float visibleWidth_ = 0;
    float visibleHeight_ = 0;
    float visibleX_ = 0;
    float visibleY_ = 0;
    bool redraw_ = true;
    bool materialised_ = false;
    std::vector<SafeArea> safeAreas_;
    std::map<int, bool> areaPk_;
    std::map<int, bool> areaBlockState_;
    e2d::Vec2 screenPoint_;
    e2d::Layer* layer_ = nullptr;
    // The pending mini-map download's listener (one reference held).
    MapDownloadListener* miniMapListener_ = nullptr;
    std::vector<int32_t> switches_;
    std::vector<uint8_t> dynamicFlags_;
    std::vector<uint16_t> grid_;
    int tileWidth_ = 0;
    int tileHeight_ = 0;
    int reserved_ = 0;
    std::unique_ptr<MapTile> tiles_;
    std::vector<ExitInfo> pendingExits_;
    std::vector<PendingEffect> pendingEffects_;
    std::vector<e2d::Sprite*> exitSprites_;
    bool attached_ = false;
    bool areaStateChecking_ = false;
    bool windowSizeOverridden_ = false;
};

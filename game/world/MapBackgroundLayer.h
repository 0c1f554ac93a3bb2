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

    void attach(Layer* layer);
    void detach();
    // x from the map's left edge, y from its top edge, in pixels. True when
    // every visible tile is shown.
    virtual bool render(int x, int y);

    void addSafeArea(int x, int y, int halfWidth, int halfHeight, int effectId);
    void initSafeAreaEffect(int x, int y, int halfWidth, int halfHeight, int effectId = 400001);
    void addMapExits(const std::string& mapId, const std::string& exitName, const std::string& titleImage, int x, int y,
                     int effectId, bool blend = false);
    void addMapEffect(int x, int y, int effectId, bool blend = false, int loopCount = 0);
    void remMapEffect(int x, int y, int effectId);

    void setGhostBlock(int x, int y, int flags);
    void resetMapBlockBySprite();
    void setAreaBlockState(int areaId, bool blocked);

    bool getLogicBlock(int x, int y) const;
    int getLogicState(int x, int y) const;
    bool checkCellIsAlpha(int x, int y, bool withSprites = false) const;
    bool getAreaPk(int areaId) const;
    bool posIsInMap(int x, int y) const;
    Vec2 logicPos2PixesPos(int x, int y) const;
    Vec2 pixesPos2LogicPos(float px, float py) const;

    Sprite* addImage2Map(int z);
    static void runFadeAction(Node* node);

    void setSwitch(int index, int value);
    int getSwitch(int index) const;

    static void setGridSize(unsigned width, unsigned height);

    const std::string& getMapID() const { return _mapId; }
    const std::string& getMapName() const { return _mapName; }
    const std::string& getResName() const { return _resName; }
    int getPixesWidth() const { return _pixesWidth; }
    int getPixesHeight() const { return _pixesHeight; }
    int getLogicWidth() const { return _logicWidth; }
    int getLogicHeight() const { return _logicHeight; }
    int getTileWidth() const { return _tileWidth; }
    int getTileHeight() const { return _tileHeight; }
    int getVersion() const { return _version; }
    float getWindowWidth() const { return _winWidth; }
    float getWindowHeight() const { return _winHeight; }
    const Vec2& getScreenPoint() const { return _screenPoint; }
    bool isAttached() const { return _attached; }
    bool needsRedraw() const { return _redraw; }
    bool hasGrid() const { return !_grid.empty(); }
    Layer* getLayer() const { return _layer; }
    MapTile* getMapTile() const { return _tiles.get(); }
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
        return static_cast<unsigned>(x) < static_cast<unsigned>(_logicWidth) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(_logicHeight);
    }
    size_t cellIndex(int x, int y) const { return size_t(x) + size_t(y) * size_t(_logicWidth); }
    void takeDirectorSizes();
    void setupMiniMap();
    void createMiniMapSprite(const std::string& file);
    void createExit(const ExitInfo& info);
    void createEffect(int x, int y, int effectId, bool blend, int loopCount);
    void drawEffectLine(int ax, int ay, int bx, int by, int effectId);
    void clearMiniMapListener();

    int _version = 0;
    std::string _mapId;
    std::string _mapName;
    std::string _resName;
    float _winWidth = 0;
    float _winHeight = 0;
    int _logicWidth = 0;
    int _logicHeight = 0;
    int _pixesWidth = 0;
    int _pixesHeight = 0;
    float _visibleWidth = 0;
    float _visibleHeight = 0;
    float _visibleX = 0;
    float _visibleY = 0;
    bool _redraw = true;
    bool _materialised = false;
    std::vector<SafeArea> _safeAreas;
    std::map<int, bool> _areaPk;
    std::map<int, bool> _areaBlockState;
    Vec2 _screenPoint;
    Layer* _layer = nullptr;
    // The pending mini-map download's listener (one reference held).
    MapDownloadListener* _miniMapListener = nullptr;
    std::vector<int32_t> _switches;
    std::vector<uint8_t> _dynamicFlags;
    std::vector<uint16_t> _grid;
    int _tileWidth = 0;
    int _tileHeight = 0;
    int _reserved = 0;
    std::unique_ptr<MapTile> _tiles;
    std::vector<ExitInfo> _pendingExits;
    std::vector<PendingEffect> _pendingEffects;
    std::vector<Sprite*> _exitSprites;
    bool _attached = false;
    bool _areaStateChecking = false;
    bool _windowSizeOverridden = false;
};

} // namespace e2d

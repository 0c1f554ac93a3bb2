#pragma once
// Streams a map's tile images into its engine layer: each redraw drops tiles
// that left the view and shows the missing ones from a cached texture, an
// asynchronous load or a download, spending at most 4 ms of its clock; a
// finished load or download redraws again. A small first-in first-out set of
// recent tile textures stays alive so that tiles scrolled back reappear at
// once. A tile whose download failed is asked for again on a later redraw,
// after a pause that doubles with each failure up to kRetryMaxPauseMs; while
// one waits, render reports the view incomplete so that redraws go on.
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace e2d {

class Sprite;

class MapBackgroundLayer;

class MapTile {
public:
    // Milliseconds; only differences matter.
    using Clock = std::function<double()>;
    static constexpr double kBudgetMs = 4.0;
    static constexpr int kMaxCachedTextures = 15;
    static constexpr double kRetryFirstPauseMs = 1000.0;
    static constexpr double kRetryMaxPauseMs = 30000.0;

    MapTile(MapBackgroundLayer* map, int tileWidth, int tileHeight);
    ~MapTile();
    MapTile(const MapTile&) = delete;
    MapTile& operator=(const MapTile&) = delete;

    // Null restores the default: the system's steady clock, which only moves
    // forward whatever the wall clock is set to.
    static void setClock(Clock clock);

    // A name that would leave the map folder (see SafeName) is dropped.
    void setResName(const std::string& name);
    // View whose top-left corner is x pixels from the map's left edge and y
    // from its top edge; false when the time budget ran out or a tile of the
    // view is still being downloaded or waits to be asked for again, so
    // that the owner keeps redrawing.
    bool render(uint32_t x, uint32_t y);
    void eraseLoading(const std::string& name);
    void eraseDownloading(const std::string& name);

    // "map/<res>/r<row>_c<column>.jpg" (".biu" for the one map that ships so);
    // "" while no usable resource name is set.
    std::string tileFileName(uint32_t row, uint32_t column) const;

    uint32_t getColumns() const { return _columns; }
    uint32_t getRows() const { return _rows; }
    uint32_t getVisibleColumns() const { return _visibleColumns; }
    uint32_t getVisibleRows() const { return _visibleRows; }
    int getCacheLimit() const { return _cacheLimit; }
    size_t getShownCount() const { return _shown.size(); }
    bool isShown(uint32_t column, uint32_t row) const;
    const std::deque<std::string>& getRecent() const { return _recent; }
    bool isLoading(const std::string& name) const { return _loading.count(name) != 0; }
    bool isDownloading(const std::string& name) const { return _downloading.count(name) != 0; }
    // Failed downloads of the tile since it was last present.
    int getFailedDownloads(const std::string& name) const;

private:
    void showTile(uint32_t index, uint32_t column, uint32_t row, const std::string& name);
    void rememberTexture(const std::string& name);
    // A tile not on the device (download state given): asks for it unless
    // its download is under way or a failed one's pause has not passed.
    // True while the tile is on its way or waits to be asked for again.
    bool requestDownload(const std::string& name, int state, double now);

    struct Retry {
        int failures = 0;
        double notBeforeMs = 0.0;
    };

    MapBackgroundLayer* _map;
    uint32_t _tileWidth;
    uint32_t _tileHeight;
    std::unordered_map<uint32_t, Sprite*> _shown;
    int _cacheLimit = 0;
    bool _alternativeExtension = false;
    std::deque<std::string> _recent;
    std::unordered_set<std::string> _loading;
    std::unordered_set<std::string> _downloading;
    std::unordered_map<std::string, Retry> _retries;
    uint32_t _columns = 0;
    uint32_t _rows = 0;
    std::vector<uint8_t> _tileState;
    uint32_t _lastX = UINT32_MAX;
    uint32_t _lastY = UINT32_MAX;
    uint32_t _visibleColumns = 0;
    uint32_t _visibleRows = 0;
    std::string _resName;
    // Cleared by the destructor so that a completion still queued elsewhere
    // finds the streamer gone instead of touching freed memory.
    std::shared_ptr<MapTile*> _self;
};

} // namespace e2d

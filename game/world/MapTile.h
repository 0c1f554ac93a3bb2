#pragma once
// Streams a map's tile images into its engine layer: each redraw drops tiles
// that left the view and shows the missing ones from a cached texture, an
// asynchronous load or a download, spending at most 4 ms of its clock; a
// finished load or download redraws again. A small first-in first-out set of
// recent tile textures stays alive so that tiles scrolled back reappear at
// once. Main thread only.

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
}

class MapBackgroundLayer;

class MapTile {
public:
    // Milliseconds; only differences matter.
    using Clock = std::function<double()>;
    static constexpr double kBudgetMs = 4.0;
    static constexpr int kMaxCachedTextures = 15;

    MapTile(MapBackgroundLayer* map, int tileWidth, int tileHeight);
    ~MapTile();
    MapTile(const MapTile&) = delete;
    MapTile& operator=(const MapTile&) = delete;

    // Null restores the wall clock (seconds and microseconds of the day).
    static void setClock(Clock clock);

    void setResName(const std::string& name);
    // View whose top-left corner is x pixels from the map's left edge and y
    // from its top edge; true when every tile of the view is shown.
    bool render(uint32_t x, uint32_t y);
    void eraseLoading(const std::string& name);
    void eraseDownloading(const std::string& name);

    // "map/<res>/r<row>_c<column>.jpg" (".biu" for the one map that ships so).
    std::string tileFileName(uint32_t row, uint32_t column) const;

    uint32_t getColumns() const { return columns_; }
    uint32_t getRows() const { return rows_; }
    uint32_t getVisibleColumns() const { return visibleColumns_; }
    uint32_t getVisibleRows() const { return visibleRows_; }
    int getCacheLimit() const { return cacheLimit_; }
    size_t getShownCount() const { return shown_.size(); }
    bool isShown(uint32_t column, uint32_t row) const;
    const std::deque<std::string>& getRecent() const { return recent_; }
    bool isLoading(const std::string& name) const { return loading_.count(name) != 0; }
    bool isDownloading(const std::string& name) const { return downloading_.count(name) != 0; }

private:
    void showTile(uint32_t index, uint32_t column, uint32_t row, const std::string& name);
    void rememberTexture(const std::string& name);

    MapBackgroundLayer* map_;
    uint32_t tileWidth_;
    uint32_t tileHeight_;
    std::unordered_map<uint32_t, e2d::Sprite*> shown_;
    int cacheLimit_ = 0;
    bool alternativeExtension_ = false;
    std::deque<std::string> recent_;
    std::unordered_set<std::string> loading_;
    std::unordered_set<std::string> downloading_;
    uint32_t columns_ = 0;
    uint32_t rows_ = 0;
    std::vector<uint8_t> tileState_;
    uint32_t lastX_ = UINT32_MAX;
    uint32_t lastY_ = UINT32_MAX;
    uint32_t visibleColumns_ = 0;
    uint32_t visibleRows_ = 0;
    std::string resName_;
    // Cleared by the destructor so that a completion still queued elsewhere
    // finds the streamer gone instead of touching freed memory.
    std::shared_ptr<MapTile*> self_;
};

#pragma once
// A texture atlas read from its text form: pages (one image each) holding
// named regions. Reading checks every number and refuses, with one log line,
// a file whose regions leave their page, whose page names would leave the
// atlas folder or whose pages cannot be loaded.
//
// Text form: blocks separated by blank lines. A block starts with the page's
// image name, then unindented "key: value" lines of the page ("size",
// "format", "filter", "repeat", "pma"), then regions: an unindented name
// followed by indented "key: value" lines ("rotate", "xy", "size", "orig",
// "offset", "index").

#include "editor-support/spine/runtime/data/AtlasPage.h"
#include "editor-support/spine/runtime/data/AtlasRegion.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace spine {

class Atlas {
public:
    static constexpr std::size_t kMaxTextBytes = 16u << 20;
    static constexpr std::size_t kMaxPages = 256;
    static constexpr std::size_t kMaxRegions = 65536;
    static constexpr int kMaxPageSide = 16384;

    // Reads the file through the host's file hook; page images are looked up
    // beside it. Null (with a log line) when it cannot be read or is refused.
    static Atlas* createFromFile(const std::string& path, void* rendererObject = nullptr);
    // Reads atlas text; page images are dir/name. With loadPageTextures off
    // no page hook runs (the pages keep no texture), which is how tools read
    // an atlas without a GL context.
    static Atlas* createFromMemory(const char* text, std::size_t length, const std::string& dir,
                                   void* rendererObject = nullptr, bool loadPageTextures = true);

    // Releases every page texture through the host's hook.
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // The first region of that name, or null.
    AtlasRegion* findRegion(const std::string& name) const;

    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return _pages; }
    const std::vector<std::unique_ptr<AtlasRegion>>& getRegions() const { return _regions; }
    void* getRendererObject() const { return _rendererObject; }

private:
    Atlas() = default;

    // source names the atlas in log lines.
    static Atlas* create(const char* text, std::size_t length, const std::string& dir, const std::string& source,
                         void* rendererObject, bool loadPageTextures);

    bool parse(const char* text, std::size_t length, const std::string& source);
    bool loadTextures(const std::string& dir, const std::string& source);
    // Texture coordinates of every region, once page sizes are known.
    bool finishRegions(const std::string& source);

    std::vector<std::unique_ptr<AtlasPage>> _pages;
    std::vector<std::unique_ptr<AtlasRegion>> _regions;
    std::unordered_map<std::string, AtlasRegion*> _regionsByName;
    void* _rendererObject = nullptr;
    bool _texturesLoaded = false;
};

} // namespace spine

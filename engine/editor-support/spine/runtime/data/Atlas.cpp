/*
 * Builds an atlas in three passes: the text is parsed into pages and regions, page images are
 * loaded if wanted, and each region's pixel rectangle is turned into texture coordinates. The
 * order matters, because a page that declares no size gets one only from its image. A pass that
 * fails logs one line and returns false, and the half-built atlas is then destroyed along with the
 * textures it already holds. Regions point at their pages and the name index points at regions,
 * all owned by the atlas.
 */
#include "editor-support/spine/runtime/data/Atlas.h"

#include "base/Log.h"
#include "editor-support/spine/runtime/data/EngineHooks.h"
#include "platform/SafeName.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace spine {

namespace {

struct Line {
    std::string text; // without indentation and trailing blanks
    bool indented = false;
    int number = 0;
};

// A carriage return is stripped only at the end, so CRLF files read like LF ones, and a line
// holding just a return comes out empty and closes the page block.
std::string trim(const std::string& s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t'))
        ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r'))
        --end;
    return s.substr(begin, end - begin);
}

// Splits "key: a, b" into key and its comma-separated values.
bool splitField(const std::string& text, std::string* key, std::vector<std::string>* values)
{
    // Only the first colon separates; later ones stay in the values. "xy: 2, 4" gives the key xy
    // with "2" and "4", and "xy:" gives one empty value, so values is never empty after success.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    *key = trim(text.substr(0, colon));
    values->clear();
    std::string rest = text.substr(colon + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = rest.find(',', start);
        values->push_back(trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

// The whole text must be one decimal number within low..high, so "12px" fails at the p. On failure
// out keeps its old value.
bool parseInt(const std::string& text, long low, long high, int* out)
{
    if (text.empty())
        return false;
    // strtol signals overflow through errno and never resets it, so a stale error would refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool parseIntPair(const std::vector<std::string>& values, long low, long high, int* a, int* b)
{
    return values.size() == 2 && parseInt(values[0], low, high, a) && parseInt(values[1], low, high, b);
}

// The codes follow AtlasFilter, which starts at 1 for Nearest: "Linear" sits at index 1 and yields
// 2. The table must stay in step with that enum. An unlisted name gives -1.
int filterCode(const std::string& name)
{
    static const char* const kNames[] = {
        "Nearest",           "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest", "MipMapNearestLinear",
        "MipMapLinearLinear"};
    for (int i = 0; i < 7; ++i)
        if (name == kNames[i])
            return i + 1;
    return -1;
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

Atlas* Atlas::createFromFile(const std::string& path, void* rendererObject)
{
    int length = 0;
    char* bytes = readSkeletalFile(path.c_str(), &length);
    if (!bytes) {
        e2d::log("Atlas '%s' refused: the file cannot be read", path.c_str());
        return nullptr;
    }
    Atlas* atlas =
        create(bytes, static_cast<std::size_t>(length), directoryOf(path), "'" + path + "'", rendererObject, true);
    // Parsing copied the names into strings, so nothing in the atlas refers to the buffer any
    // more.
    std::free(bytes);
    return atlas;
}

Atlas* Atlas::createFromMemory(const char* text, std::size_t length, const std::string& dir, void* rendererObject,
                               bool loadPageTextures)
{
    return create(text, length, dir, dir.empty() ? std::string("text") : "text of '" + dir + "'", rendererObject,
                  loadPageTextures);
}

Atlas* Atlas::create(const char* text, std::size_t length, const std::string& dir, const std::string& source,
                     void* rendererObject, bool loadPageTextures)
{
    if (!text || length > kMaxTextBytes) {
        e2d::log("Atlas %s refused: %zu bytes (at most %zu)", source.c_str(), length, kMaxTextBytes);
        return nullptr;
    }
    // Owned here until every pass has succeeded: an early return destroys the atlas, and its
    // destructor releases the pages loaded so far.
    std::unique_ptr<Atlas> atlas(new Atlas());
    atlas->_rendererObject = rendererObject;
    if (!atlas->parse(text, length, source))
        return nullptr;
    if (loadPageTextures && !atlas->loadTextures(dir, source))
        return nullptr;
    // When textures are not loaded, a page that holds regions must declare its size in the text,
    // or this pass refuses the atlas.
    if (!atlas->finishRegions(source))
        return nullptr;
    return atlas.release();
}

Atlas::~Atlas()
{
    if (!_texturesLoaded)
        return;
    for (auto& page : _pages)
        if (page->rendererObject)
            disposeAtlasPageTexture(page.get());
}

AtlasRegion* Atlas::findRegion(const std::string& name) const
{
    auto it = _regionsByName.find(name);
    return it == _regionsByName.end() ? nullptr : it->second;
}

// Works with two cursors. While page is null, the next non-blank line names a page, even if it is
// indented. With a page but no region, page fields are expected; once a region is open, indented
// lines describe it and an unindented line starts another. A blank line clears both.
bool Atlas::parse(const char* text, std::size_t length, const std::string& source)
{
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool regionHasOrig = false;
    std::string key;
    std::vector<std::string> values;
    int lineNumber = 0;
    std::size_t pos = 0;

    auto refuse = [&](const char* why) {
        e2d::log("Atlas %s refused: line %d: %s", source.c_str(), lineNumber, why);
        return false;
    };
    // Closes the open region, if there is one. Without an "orig" line the original size is the
    // packed size, which can be copied only now because "size" may be any of the region's lines.
    auto endRegion = [&]() {
        if (region && !regionHasOrig) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        region = nullptr;
    };

    while (pos < length) {
        std::size_t end = pos;
        while (end < length && text[end] != '\n')
            ++end;
        const std::string raw(text + pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Numbers are parsed through c_str(), which would stop at an embedded NUL and ignore
        // whatever follows it.
        if (raw.find('\0') != std::string::npos)
            return refuse("a NUL byte");
        const std::string line = trim(raw);
        if (line.empty()) {
            endRegion();
            page = nullptr;
            continue;
        }
        // Taken from raw, since trim has already removed the indentation from line.
        const bool indented = raw[0] == ' ' || raw[0] == '\t';

        if (!page) {
            if (_pages.size() >= kMaxPages)
                return refuse("too many pages");
            // The vector holds pointers, so page and the regions' links to it stay valid when it
            // grows.
            _pages.push_back(std::make_unique<AtlasPage>());
            page = _pages.back().get();
            page->name = line;
            continue;
        }

        if (indented) {
            if (!region)
                return refuse("an indented line outside a region");
            if (!splitField(line, &key, &values))
                return refuse("a region line without ':'");
            if (key == "rotate") {
                if (values.size() != 1)
                    return refuse("a malformed 'rotate'");
                // Only a quarter turn or none is accepted: 90 counts as true and 0 as false, while
                // 180 refuses the file.
                if (values[0] == "true" || values[0] == "90")
                    region->rotate = true;
                else if (values[0] == "false" || values[0] == "0")
                    region->rotate = false;
                else
                    return refuse("'rotate' is neither true nor false");
            } else if (key == "xy") {
                // The upper bound keeps x plus width at 32768 or less, so the sums in
                // finishRegions cannot overflow.
                if (!parseIntPair(values, 0, kMaxPageSide, &region->x, &region->y))
                    return refuse("a malformed 'xy'");
            } else if (key == "size") {
                if (!parseIntPair(values, 0, kMaxPageSide, &region->width, &region->height))
                    return refuse("a malformed region 'size'");
            } else if (key == "orig") {
                if (!parseIntPair(values, 0, kMaxPageSide, &region->originalWidth, &region->originalHeight))
                    return refuse("a malformed 'orig'");
                regionHasOrig = true;
            } else if (key == "offset") {
                int ox = 0, oy = 0;
                if (!parseIntPair(values, -kMaxPageSide, kMaxPageSide, &ox, &oy))
                    return refuse("a malformed 'offset'");
                region->offsetX = static_cast<float>(ox);
                region->offsetY = static_cast<float>(oy);
            } else if (key == "index") {
                if (values.size() != 1 || !parseInt(values[0], -1, 1000000, &region->index))
                    return refuse("a malformed 'index'");
            }
            // Other region keys carry nothing this runtime draws.
            continue;
        }

        // An unindented line: a page field before the first region, else the
        // name of the next region.
        if (!region && line.find(':') != std::string::npos) {
            // Cannot fail, as the colon was just found. By the same test a page's first region
            // cannot have a colon in its name, while later ones can.
            splitField(line, &key, &values);
            if (key == "size") {
                // The lower bound of 1 leaves 0 free to mean that no size was declared, which
                // finishRegions relies on.
                if (!parseIntPair(values, 1, kMaxPageSide, &page->declaredWidth, &page->declaredHeight))
                    return refuse("a malformed page 'size'");
            } else if (key == "format") {
                page->format = values.empty() ? std::string() : values[0];
            } else if (key == "filter") {
                if (values.size() != 2)
                    return refuse("a malformed 'filter'");
                page->minFilter = filterCode(values[0]);
                page->magFilter = filterCode(values[1]);
                if (page->minFilter < 0 || page->magFilter < 0)
                    return refuse("an unknown filter name");
            } else if (key == "repeat") {
                const std::string r = values.empty() ? std::string() : values[0];
                const int clamp = static_cast<int>(AtlasWrap::ClampToEdge);
                const int repeat = static_cast<int>(AtlasWrap::Repeat);
                if (r == "none") {
                    page->uWrap = page->vWrap = clamp;
                } else if (r == "x") {
                    page->uWrap = repeat;
                    page->vWrap = clamp;
                } else if (r == "y") {
                    page->uWrap = clamp;
                    page->vWrap = repeat;
                } else if (r == "xy") {
                    page->uWrap = page->vWrap = repeat;
                } else {
                    return refuse("an unknown 'repeat' value");
                }
            } else if (key == "pma") {
                // Any value but "true" counts as false without refusing the file; page keys not
                // listed in this chain are skipped.
                page->premultipliedAlpha = !values.empty() && values[0] == "true";
            }
            continue;
        }
        // Must run before region and regionHasOrig are reassigned, because it completes the
        // previous region from them.
        endRegion();
        if (_regions.size() >= kMaxRegions)
            return refuse("too many regions");
        _regions.push_back(std::make_unique<AtlasRegion>());
        region = _regions.back().get();
        region->name = line;
        region->page = page;
        regionHasOrig = false;
    }
    endRegion();
    // emplace keeps an existing entry, so of two regions with one name findRegion returns the
    // earlier, and the later is reachable only through getRegions.
    for (auto& r : _regions)
        _regionsByName.emplace(r->name, r.get());
    return true;
}

bool Atlas::loadTextures(const std::string& dir, const std::string& source)
{
    // All names are checked before the first hook call, so a bad name on the last page means that
    // no image is loaded.
    for (auto& page : _pages) {
        // Page names come from the file: they must stay inside its folder.
        if (!e2d::isSafeRelativeName(page->name)) {
            e2d::log("Atlas %s refused: page name '%s' leaves the atlas folder", source.c_str(), page->name.c_str());
            return false;
        }
    }
    // Set before the loop, not after it: if the third image fails, the destructor must still
    // release the first two.
    _texturesLoaded = true;
    for (auto& page : _pages) {
        const std::string path = dir.empty() ? page->name : dir + "/" + page->name;
        createAtlasPageTexture(page.get(), path.c_str());
        if (!page->rendererObject) {
            e2d::log("Atlas %s refused: page image '%s' cannot be loaded", source.c_str(), path.c_str());
            return false;
        }
    }
    return true;
}

bool Atlas::finishRegions(const std::string& source)
{
    for (auto& region : _regions) {
        const AtlasPage& page = *region->page;
        // The file's own size wins: coordinates are written against it even
        // when a smaller or larger image stands in.
        const int pageWidth = page.declaredWidth > 0 ? page.declaredWidth : page.width;
        const int pageHeight = page.declaredHeight > 0 ? page.declaredHeight : page.height;
        if (pageWidth <= 0 || pageHeight <= 0) {
            e2d::log("Atlas %s refused: page '%s' has no size", source.c_str(), page.name.c_str());
            return false;
        }
        // pageWidth() and pageHeight() swap the sides of a rotated region: a 100 x 50 one at x 10,
        // y 20 covers 50 x 100 pixels and ends at x 60, y 120. Ending exactly on the page edge is
        // allowed.
        if (region->x + region->pageWidth() > pageWidth || region->y + region->pageHeight() > pageHeight) {
            e2d::log("Atlas %s refused: region '%s' (%d, %d, %d x %d) lies past its %d x %d page", source.c_str(),
                     region->name.c_str(), region->x, region->y, region->pageWidth(), region->pageHeight(), pageWidth,
                     pageHeight);
            return false;
        }
        // On a page 256 pixels wide, that region gets u = 10 / 256 = 0.0390625 and u2 = 60 / 256 =
        // 0.234375. The casts prevent an integer division, which would truncate.
        region->u = static_cast<float>(region->x) / static_cast<float>(pageWidth);
        region->v = static_cast<float>(region->y) / static_cast<float>(pageHeight);
        region->u2 = static_cast<float>(region->x + region->pageWidth()) / static_cast<float>(pageWidth);
        region->v2 = static_cast<float>(region->y + region->pageHeight()) / static_cast<float>(pageHeight);
    }
    return true;
}

} // namespace spine

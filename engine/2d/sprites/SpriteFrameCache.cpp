/*
 * Turns sprite sheet dictionaries into named frames and hands them out by name or alias. A sheet
 * given by file is checked for readability and parsed, its texture is loaded unless the caller
 * supplied one, and the dictionary overload that takes a texture then builds the frames through
 * makeFrame. The cache owns one reference to each stored frame, so replacing or erasing an entry
 * has to release it. _loadedFileNames keeps a sheet from being added twice until a removal or
 * reload takes its mark away. _loadingSheet is set only while a sheet is being processed, so that
 * log lines can name it.
 */
#include "2d/sprites/SpriteFrameCache.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/NinePatchImageParser.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Log.h"
#include "math/GeometryText.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

namespace {

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// A value of another type counts as absent, so callers need only one null test. The pointer leads
// into the given map and lasts no longer than that map's entry.
const ValueMap* sheetMapOrNull(const ValueMap& map, const char* key)
{
    auto it = map.find(key);
    if (it == map.end() || it->second.getType() != Value::Type::MAP)
        return nullptr;
    return &it->second.asValueMap();
}

std::string sheetString(const ValueMap& map, const char* key)
{
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

// A missing key reads as 0, so an entry that leaves out its offsets is simply not offset.
float sheetFloat(const ValueMap& map, const char* key)
{
    auto it = map.find(key);
    return it == map.end() ? 0.0f : it->second.asFloat();
}

bool sheetHas(const ValueMap& map, const char* key)
{
    return map.find(key) != map.end();
}

struct SheetPixelFormat {
    const char* name;
    Texture2D::PixelFormat format;
};

// Names a sheet may give in its metadata, compared exactly, including case. Some formats have two
// spellings, such as RGB5A1 and RGBA5551. A name that is not listed leaves the default format in
// force.
const SheetPixelFormat kSheetPixelFormats[] = {
    {"RGBA8888", Texture2D::PixelFormat::RGBA8888}, {"RGBA4444", Texture2D::PixelFormat::RGBA4444},
    {"RGB5A1", Texture2D::PixelFormat::RGB5A1},     {"RGBA5551", Texture2D::PixelFormat::RGB5A1},
    {"RGB565", Texture2D::PixelFormat::RGB565},     {"A8", Texture2D::PixelFormat::A8},
    {"ALPHA", Texture2D::PixelFormat::A8},          {"I8", Texture2D::PixelFormat::I8},
    {"AI88", Texture2D::PixelFormat::AI88},         {"ALPHA_INTENSITY", Texture2D::PixelFormat::AI88},
    {"RGB888", Texture2D::PixelFormat::RGB888},
};

TextureCache* spriteSheetTextureCache()
{
    return Director::getInstance()->getTextureCache();
}

// The full path of a sheet's file; "", with one line naming the sheet and
// why, when it cannot be read (no search path holds it, a FIFO, a folder, a
// broken link, too large). Nothing else is done for such a sheet: no
// texture is looked for, and it is not recorded as loaded.
std::string readableSheetPath(const std::string& plist)
{
    FileUtils* files = FileUtils::getInstance();
    // An empty answer means the file can be read; any other text is the reason for the log line.
    const std::string why = files->refusalOf(plist);
    if (!why.empty()) {
        log("SpriteFrameCache: sheet \"%s\" refused: %s; no frames are added", plist.c_str(), why.c_str());
        return std::string();
    }
    return files->fullPathForFilename(plist);
}

// The dictionary of a sheet read with a texture of the caller's; false, with
// the line readableSheetPath writes, when its file cannot be read.
bool sheetDictionary(const std::string& plist, ValueMap& dict)
{
    const std::string fullPath = readableSheetPath(plist);
    if (fullPath.empty())
        return false;
    dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    return true;
}

} // namespace

// Creates the cache on first use. If the allocation fails the result is null and the next call
// tries again. The static pointer owns the object's first reference, which destroyInstance gives
// back.
SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new (std::nothrow) SpriteFrameCache();
        if (s_sharedSpriteFrameCache)
            s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    if (s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache->release();
        // Clearing the pointer lets a later getInstance start with a new, empty cache.
        s_sharedSpriteFrameCache = nullptr;
    }
}

SpriteFrameCache::~SpriteFrameCache()
{
    // Balances the retain that addSpriteFrame made for each entry; frames retained elsewhere live
    // on.
    for (auto& entry : _spriteFrames)
        entry.second->release();
}

bool SpriteFrameCache::init()
{
    // With at most one entry per bucket on average, reserving 20 leaves room for 20 entries before
    // the first rehash.
    _spriteFrames.max_load_factor(1.0f);
    _spriteFrames.reserve(20);
    _spriteFramesAliases.max_load_factor(1.0f);
    _spriteFramesAliases.reserve(20);
    _loadedFileNames.clear();
    return true;
}

// Splits at each space and reads the pieces with atoi, so "3 14 15" gives 3, 14 and 15. Empty text
// still yields a single 0, and a doubled space yields an extra 0, so the result is never empty. A
// missing mesh list thus arrives as one number and is turned down by the count checks in
// buildPolygonInfo.
std::vector<int> SpriteFrameCache::parseIntegerList(const std::string& text)
{
    std::vector<int> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t space = text.find(' ', start);
        std::string piece = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        out.push_back(std::atoi(piece.c_str()));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return out;
}

// A sheet without metadata or without a format entry counts as format 0. A negative result means
// the sheet was refused and the reason logged; both callers test for it before they touch any
// frame.
int SpriteFrameCache::sheetFormat(const ValueMap& dict, const std::string& origin)
{
    const ValueMap* metadata = sheetMapOrNull(dict, "metadata");
    if (!metadata || !sheetHas(*metadata, "format"))
        return 0;
    const int format = metadata->at("format").asInt();
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: sheet %s refused: unsupported format %d", origin.c_str(), format);
        return -1;
    }
    return format;
}

// A texture name in the metadata comes first and is resolved relative to the sheet. Without one,
// the sheet's own extension is exchanged for .png. An empty result tells the caller to load no
// texture.
std::string SpriteFrameCache::texturePathForSheet(const ValueMap& dict, const std::string& plist)
{
    const ValueMap* metadata = sheetMapOrNull(dict, "metadata");
    std::string name = metadata ? sheetString(*metadata, "textureFileName") : std::string();
    if (!name.empty()) {
        // The name comes from the file: keep it inside the sheet's folder.
        if (!isSafeRelativeName(name)) {
            log("SpriteFrameCache: sheet %s refused its texture name: not a plain relative name", plist.c_str());
            return std::string();
        }
        return FileUtils::getInstance()->fullPathFromRelativeFile(name, plist);
    }
    std::string path = plist;
    const std::size_t dot = path.find_last_of('.');
    // A dot starts an extension only if it comes after the last slash: "ui/menu.plist" becomes
    // "ui/menu.png", while "pack.1/menu" keeps its folder and becomes "pack.1/menu.png".
    const std::size_t slash = path.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path + ".png";
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    // Readability is tested before the loaded mark, so a sheet whose file has gone since is logged
    // as refused even if it was added earlier. Its frames stay in the cache.
    const std::string fullPath = readableSheetPath(plist);
    if (fullPath.empty())
        return;
    if (isSpriteFramesWithFileLoaded(plist))
        return;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    const std::string texturePath = texturePathForSheet(dict, plist);
    // Lets a refusal further down name this sheet. It is cleared afterwards so that a later load
    // from a bare dictionary is not reported under the wrong name.
    _loadingSheet = plist;
    if (!texturePath.empty())
        addSpriteFramesWithDictionary(dict, texturePath);
    _loadingSheet.clear();
    // The mark uses the name as the caller spelled it, so another spelling of the same path counts
    // as a different sheet.
    _loadedFileNames.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    if (isSpriteFramesWithFileLoaded(plist))
        return;
    ValueMap dict;
    if (!sheetDictionary(plist, dict))
        return;
    _loadingSheet = plist;
    // The caller's texture name is used as given; the one in the sheet's metadata is not
    // consulted.
    addSpriteFramesWithDictionary(dict, textureFileName);
    _loadingSheet.clear();
    _loadedFileNames.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    if (isSpriteFramesWithFileLoaded(plist))
        return;
    ValueMap dict;
    if (!sheetDictionary(plist, dict))
        return;
    _loadingSheet = plist;
    addSpriteFramesWithDictionary(dict, texture);
    _loadingSheet.clear();
    _loadedFileNames.insert(plist);
}

// No file name is known here, so nothing is marked as loaded. Repeating the call parses the text
// again, but names already in the cache are skipped.
void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture)
{
    ValueMap dict =
        FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
    addSpriteFramesWithDictionary(dict, texture);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, const std::string& texturePath)
{
    std::string pixelFormatName;
    if (const ValueMap* metadata = sheetMapOrNull(dictionary, "metadata"))
        pixelFormatName = sheetString(*metadata, "pixelFormat");
    TextureCache* cache = spriteSheetTextureCache();
    if (!cache)
        return;
    Texture2D* texture = nullptr;
    const SheetPixelFormat* chosen = nullptr;
    for (const auto& entry : kSheetPixelFormats)
        if (pixelFormatName == entry.name)
            chosen = &entry;
    if (chosen) {
        // The default alpha pixel format is shared by the whole Texture2D class. It is changed for
        // this one load and then put back, otherwise images loaded later would take on this
        // sheet's format.
        const Texture2D::PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(chosen->format);
        texture = cache->addImage(texturePath);
        Texture2D::setDefaultAlphaPixelFormat(previous);
    } else {
        texture = cache->addImage(texturePath);
    }
    if (texture)
        addSpriteFramesWithDictionary(dictionary, texture);
}

// Builds one autoreleased frame from a sheet entry, reading the keys that belong to the given
// format; the numbers are taken as pixels. Null means that the entry was refused or the frame
// could not be allocated. Format 3 also records aliases and, if readPolygonAndAnchor is set, reads
// the mesh and anchor. textureSize is used only for that mesh.
SpriteFrame* SpriteFrameCache::makeFrame(const std::string& name, const ValueMap& entry, int format, Texture2D* texture,
                                         bool readPolygonAndAnchor, const Size& textureSize)
{
    SpriteFrame* frame = nullptr;
    switch (format) {
    case 0: {
        const float x = sheetFloat(entry, "x");
        const float y = sheetFloat(entry, "y");
        const float w = sheetFloat(entry, "width");
        const float h = sheetFloat(entry, "height");
        const float ox = sheetFloat(entry, "offsetX");
        const float oy = sheetFloat(entry, "offsetY");
        const int ow = sheetHas(entry, "originalWidth") ? entry.at("originalWidth").asInt() : 0;
        const int oh = sheetHas(entry, "originalHeight") ? entry.at("originalHeight").asInt() : 0;
        // The sign of the untrimmed size is dropped, so an originalWidth of -64 gives a width of
        // 64.
        frame =
            SpriteFrame::createWithTexture(texture, Rect(x, y, w, h), false, Vec2(ox, oy),
                                           Size(static_cast<float>(std::abs(ow)), static_cast<float>(std::abs(oh))));
        break;
    }
    case 1:
    case 2: {
        const Rect rect = RectFromString(sheetString(entry, "frame"));
        // Format 1 shares this code, but a "rotated" key counts only in format 2.
        const bool rotated = format == 2 && sheetHas(entry, "rotated") && entry.at("rotated").asBool();
        const Vec2 offset = PointFromString(sheetString(entry, "offset"));
        const Size source = SizeFromString(sheetString(entry, "sourceSize"));
        frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, source);
        break;
    }
    case 3: {
        auto aliases = entry.find("aliases");
        // Tested before any alias is recorded, so a frame refused here leaves no alias behind.
        if (aliases != entry.end() && aliases->second.getType() != Value::Type::VECTOR) {
            log("SpriteFrameCache: frame %s refused: \"aliases\" is not an array", name.c_str());
            return nullptr;
        }
        const Size spriteSize = SizeFromString(sheetString(entry, "spriteSize"));
        const Vec2 spriteOffset = PointFromString(sheetString(entry, "spriteOffset"));
        const Size sourceSize = SizeFromString(sheetString(entry, "spriteSourceSize"));
        const Rect textureRect = RectFromString(sheetString(entry, "textureRect"));
        const bool rotated = sheetHas(entry, "textureRotated") && entry.at("textureRotated").asBool();
        if (aliases != entry.end()) {
            for (const Value& alias : aliases->second.asValueVector()) {
                if (alias.getType() != Value::Type::STRING) {
                    log("SpriteFrameCache: frame %s: an alias that is not a string is skipped", name.c_str());
                    continue;
                }
                // The alias leads to the frame's name and not to the frame object, so it still
                // works after the frame is replaced. If two frames claim the same alias, the one
                // read last gets it.
                _spriteFramesAliases[alias.asString()] = Value(name);
            }
        }
        // The position comes from textureRect but the size from spriteSize; the size inside
        // textureRect is not used.
        frame = SpriteFrame::createWithTexture(
            texture, Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height), rotated,
            spriteOffset, sourceSize);
        if (frame && readPolygonAndAnchor) {
            if (sheetHas(entry, "vertices")) {
                PolygonInfo info;
                // A refused mesh does not refuse the frame, which is then kept without one.
                if (buildPolygonInfo(name, textureSize, sourceSize, parseIntegerList(sheetString(entry, "vertices")),
                                     parseIntegerList(sheetString(entry, "verticesUV")),
                                     parseIntegerList(sheetString(entry, "triangles")), info))
                    frame->setPolygonInfo(info);
            }
            if (sheetHas(entry, "anchor"))
                frame->setAnchorPoint(PointFromString(sheetString(entry, "anchor")));
        }
        break;
    }
    default:
        return nullptr;
    }
    return frame;
}

// Vertices and uvs hold x, y pairs that belong together by position, and triangles holds three
// vertex indices per triangle. All input is checked before anything is allocated, and out is
// changed only on success.
bool SpriteFrameCache::buildPolygonInfo(const std::string& name, const Size& textureSize, const Size& sourceSize,
                                        const std::vector<int>& vertices, const std::vector<int>& uvs,
                                        const std::vector<int>& triangles, PolygonInfo& out)
{
    const std::size_t vertCount = vertices.size() / 2;
    // Indices are stored as unsigned short, whose highest value, 65535, reaches the last of 65536
    // vertices. The sheet size is divided by below, so it must be above zero; the negated
    // comparison turns down NaN as well.
    if (vertices.size() % 2 != 0 || uvs.size() != vertices.size() || vertCount == 0 || vertCount > 65536 ||
        triangles.size() % 3 != 0 || triangles.empty() || !(textureSize.width > 0) || !(textureSize.height > 0)) {
        log("SpriteFrameCache: frame %s: mesh refused: %zu vertex numbers, %zu uv numbers, %zu indices, sheet size "
            "%gx%g",
            name.c_str(), vertices.size(), uvs.size(), triangles.size(), static_cast<double>(textureSize.width),
            static_cast<double>(textureSize.height));
        return false;
    }
    for (int index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertCount) {
            log("SpriteFrameCache: frame %s: mesh refused: index %d outside %zu vertices", name.c_str(), index,
                vertCount);
            return false;
        }
    }
    const float f = Director::getInstance()->getContentScaleFactor();
    auto* verts = new (std::nothrow) V3F_C4B_T2F[vertCount];
    auto* indices = new (std::nothrow) unsigned short[triangles.size()];
    // One allocation may succeed while the other fails, so both are deleted; deleting null does
    // nothing.
    if (!verts || !indices) {
        delete[] verts;
        delete[] indices;
        return false;
    }
    for (std::size_t i = 0; i < vertCount; ++i) {
        V3F_C4B_T2F& v = verts[i];
        // The y value is flipped against the untrimmed height and then scaled to points: with a
        // source height of 100, a y of 30 and a factor of 2, the vertex lies at (100 - 30) / 2 =
        // 35.
        v.vertices = Vec3(static_cast<float>(vertices[i * 2]) / f,
                          (sourceSize.height - static_cast<float>(vertices[i * 2 + 1])) / f, 0.0f);
        v.colors = Color4B(255, 255, 255, 255);
        // Texture coordinates are fractions of the sheet, so a u of 256 on a sheet 1024 wide
        // becomes 0.25.
        v.texCoords = Tex2F(static_cast<float>(uvs[i * 2]) / textureSize.width,
                            static_cast<float>(uvs[i * 2 + 1]) / textureSize.height);
    }
    for (std::size_t i = 0; i < triangles.size(); ++i)
        indices[i] = static_cast<unsigned short>(triangles[i]);
    // Both arrays are handed over to out, which is why they are not deleted here.
    out.adoptTriangles(verts, static_cast<int>(vertCount), indices, static_cast<int>(triangles.size()));
    out.setRect(Rect(0, 0, sourceSize.width, sourceSize.height));
    return true;
}

// Names already in the cache are skipped, so the first sheet to bring a name keeps it, and adding
// a sheet again only fills gaps. An entry that is refused does not stop the others. Without a
// texture or a "frames" dictionary nothing happens.
void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture)
{
    const ValueMap* frames = sheetMapOrNull(dictionary, "frames");
    if (!frames || !texture)
        return;
    const int format = sheetFormat(dictionary, _loadingSheet.empty() ? "(dictionary)" : _loadingSheet);
    if (format < 0)
        return;
    Size textureSize;
    if (const ValueMap* metadata = sheetMapOrNull(dictionary, "metadata"))
        textureSize = SizeFromString(sheetString(*metadata, "size"));
    const std::string texturePath = spriteSheetTextureCache()->getTextureFilePath(texture);
    // The sheet's image file is read only when a nine-patch frame turns up, and then shared by the
    // others. imageTried keeps a failed read from being repeated for each further nine-patch
    // frame.
    Image* image = nullptr;
    bool imageTried = false;
    for (const auto& item : *frames) {
        const std::string& name = item.first;
        if (_spriteFrames.count(name))
            continue;
        if (item.second.getType() != Value::Type::MAP) {
            log("SpriteFrameCache: frame %s refused: its entry is not a dictionary", name.c_str());
            continue;
        }
        SpriteFrame* frame = makeFrame(name, item.second.asValueMap(), format, texture, true, textureSize);
        if (!frame)
            continue;
        if (NinePatchImageParser::isNinePatchImage(name)) {
            if (!imageTried) {
                imageTried = true;
                image = new (std::nothrow) Image();
                if (image && !image->initWithImageFile(texturePath)) {
                    image->release();
                    image = nullptr;
                }
            }
            // If the image could not be read, the frame is still added, only without a cap inset.
            if (image) {
                NinePatchImageParser parser;
                parser.setSpriteFrameInfo(image, frame->getRectInPixels(), frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        addSpriteFrame(frame, name);
    }
    if (image)
        image->release();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName)
{
    if (!frame)
        return;
    // Retaining comes before the release below, so storing a frame under the name it already has
    // cannot destroy it.
    frame->retain();
    auto it = _spriteFrames.find(frameName);
    if (it != _spriteFrames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _spriteFrames.emplace(frameName, frame);
    }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return _loadedFileNames.count(plist) != 0;
}

// Gives up the cache's reference. A frame that others retain survives but can no longer be found
// here; an unknown name is ignored.
void SpriteFrameCache::eraseFrame(const std::string& name)
{
    auto it = _spriteFrames.find(name);
    if (it == _spriteFrames.end())
        return;
    it->second->release();
    _spriteFrames.erase(it);
}

void SpriteFrameCache::removeSpriteFrames()
{
    for (auto& entry : _spriteFrames)
        entry.second->release();
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames.clear();
}

// A reference count of 1 means that the cache alone holds the frame. The names are collected
// first, because erasing an entry inside the loop would invalidate the iterator it runs on.
void SpriteFrameCache::removeUnusedSpriteFrames()
{
    std::vector<std::string> unused;
    for (auto& entry : _spriteFrames) {
        if (entry.second->getReferenceCount() != 1)
            continue;
        unused.push_back(entry.first);
        // The cap inset is registered under the frame's pointer, so it is taken off while the
        // frame still exists.
        if (Texture2D* texture = entry.second->getTexture())
            texture->removeSpriteFrameCapInset(entry.second);
    }
    for (const auto& name : unused)
        eraseFrame(name);
    // Frames do not record which sheet they came from, so all sheets lose their loaded mark.
    // Adding one again then restores the missing names and leaves the others alone.
    if (!unused.empty())
        _loadedFileNames.clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    if (name.empty())
        return;
    auto alias = _spriteFramesAliases.find(name);
    // Given an alias, the call removes the frame that the alias stands for.
    if (alias != _spriteFramesAliases.end()) {
        const std::string key = alias->second.asString();
        if (!key.empty()) {
            eraseFrame(key);
            _spriteFramesAliases.erase(key);
        }
    } else {
        eraseFrame(name);
    }
    _loadedFileNames.clear();
}

void SpriteFrameCache::removeFramesListedIn(const ValueMap& dict)
{
    const ValueMap* frames = sheetMapOrNull(dict, "frames");
    if (!frames)
        return;
    for (const auto& item : *frames)
        eraseFrame(item.first);
}

// Reads the sheet again to learn its frame names, so the file must still be available; if nothing
// is read, the frames and the loaded mark stay as they are. Removal goes by name, whichever sheet
// supplied the frame.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    FileUtils* files = FileUtils::getInstance();
    ValueMap dict = files->getValueMapFromFile(files->fullPathForFilename(plist));
    if (dict.empty())
        return;
    removeFramesListedIn(dict);
    _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent)
{
    ValueMap dict =
        FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
    if (!dict.empty())
        removeFramesListedIn(dict);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture)
{
    // Names are gathered before erasing so that the loop's iterator stays valid. A frame that has
    // only a file name is compared by the texture its getTexture call returns.
    std::vector<std::string> matching;
    for (auto& entry : _spriteFrames)
        if (entry.second->getTexture() == texture)
            matching.push_back(entry.first);
    for (const auto& name : matching)
        eraseFrame(name);
}

// A frame's own name takes precedence over an alias, and an alias is followed for one step only.
// The result is null for an unknown name and for an alias whose frame has been erased. No
// reference is added, so a caller that keeps the frame must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name)
{
    auto it = _spriteFrames.find(name);
    if (it != _spriteFrames.end())
        return it->second;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end())
        return nullptr;
    const std::string key = alias->second.asString();
    if (key.empty())
        return nullptr;
    it = _spriteFrames.find(key);
    return it == _spriteFrames.end() ? nullptr : it->second;
}

// False means only that the sheet was not marked as loaded. The mark is taken off first and set
// again once the texture has been reloaded and found, so after a failed reload the sheet can be
// added afresh.
bool SpriteFrameCache::reloadTexture(const std::string& plist)
{
    if (!isSpriteFramesWithFileLoaded(plist))
        return false;
    _loadedFileNames.erase(plist);
    FileUtils* files = FileUtils::getInstance();
    ValueMap dict = files->getValueMapFromFile(files->fullPathForFilename(plist));
    const std::string texturePath = texturePathForSheet(dict, plist);
    TextureCache* cache = spriteSheetTextureCache();
    if (!texturePath.empty() && cache && cache->reloadTexture(texturePath)) {
        if (Texture2D* texture = cache->getTextureForKey(texturePath)) {
            _loadingSheet = plist;
            reloadFramesFromDictionary(dict, texture);
            _loadingSheet.clear();
            _loadedFileNames.insert(plist);
        }
    }
    return true;
}

// Replaces frames that already exist, where adding a sheet would skip them. New objects are made,
// so whoever retained an old frame goes on using that one and has to ask for the name again.
void SpriteFrameCache::reloadFramesFromDictionary(ValueMap& dict, Texture2D* texture)
{
    const ValueMap* frames = sheetMapOrNull(dict, "frames");
    if (!frames)
        return;
    const int format = sheetFormat(dict, _loadingSheet);
    if (format < 0)
        return;
    for (const auto& item : *frames) {
        if (item.second.getType() != Value::Type::MAP) {
            log("SpriteFrameCache: frame %s refused: its entry is not a dictionary", item.first.c_str());
            continue;
        }
        // The old frame goes before its entry is read, so an entry that makeFrame refuses leaves
        // no frame under that name.
        eraseFrame(item.first);
        if (SpriteFrame* frame = makeFrame(item.first, item.second.asValueMap(), format, texture, false, Size()))
            addSpriteFrame(frame, item.first);
    }
}

} // namespace e2d

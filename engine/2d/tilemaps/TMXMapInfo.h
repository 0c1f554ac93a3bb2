#pragma once
// Reads a TMX map (XML, through the SAX parser) into plain records: the map
// size and orientation, its layers (TMXLayerInfo), tile sets
// (TMXTilesetInfo, external ".tsx" files included), object groups
// (TMXObjectGroup) and properties, for the map nodes to build from.
//
// A tile cell holds a GID: the low 29 bits are the tile number, the top
// three bits flip the tile horizontally, vertically and diagonally (a swap
// of its axes); 0 is an empty cell. On hexagonal maps the map editor gives
// the diagonal bit another meaning, a turn by 60 degrees
// (kTMXTileRotatedHexagonal60Flag), and adds a turn by 120 degrees
// (kTMXTileRotatedHexagonal120Flag). Neither turn is drawn: both bits are
// cleared as the layer data is read, with one log line a map for each, and
// those tiles are drawn unturned (never mirrored across their diagonal).
//
// Map files are outside input. Refused, each with one log line naming the
// file and the reason (the initialiser then returns false): malformed XML,
// a map without a positive width, height, tile width and tile height (or
// with sizes past kMaxLayerTiles tiles or kMaxTileSide pixels), a
// layer without a positive size or with more than kMaxLayerTiles cells,
// layers of more than kMaxMapTiles cells together, a tile set without a
// positive tile size or with a negative spacing or margin, external tile
// sets nested deeper than kMaxTilesetDepth or past kMaxTilesetBytes in all. Refused for one layer only (the
// layer keeps no tile data, so no node shows it): base64 that does not
// decode, compressed data that does not inflate, data that does not hold
// exactly width x height tiles, an unknown compression, data in chunks (an
// infinite map). csv data: a line of blanks only gives no tile, a piece of
// blanks between commas reads as 0.
// A tile set made of separate tile images (an image inside a "tile") keeps
// no image, with a log line naming it, so no layer draws from it. Image
// layers are read past with a log line; their image touches no tile set.
// A tile set that names no image keeps none, with a log line. An image's
// colour key ("trans": six hex digits, "#" allowed before them) is kept on
// its tile set; any other text is dropped with a log line.
// File names taken from the map (external tile sets, tile set images) may
// reach anything inside the resource search paths, the map's own folder or
// the resource path of a map given as text, ".." included; a name that
// leaves all of them is refused with a log line and dropped. They are read
// from the map's folder, except the image of an external tile set, looked
// for beside its tile set file first and then there.
// Main thread only.

#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Size.h"
#include "platform/SAXDelegator.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

// Bits of a GID.
constexpr std::uint32_t kTMXTileHorizontalFlag = 0x80000000u;
constexpr std::uint32_t kTMXTileVerticalFlag = 0x40000000u;
constexpr std::uint32_t kTMXTileDiagonalFlag = 0x20000000u;
constexpr std::uint32_t kTMXTileRotatedHexagonal120Flag = 0x10000000u;
// The diagonal bit as hexagonal maps read it.
constexpr std::uint32_t kTMXTileRotatedHexagonal60Flag = kTMXTileDiagonalFlag;
constexpr std::uint32_t kTMXFlippedAll = 0xE0000000u;
constexpr std::uint32_t kTMXFlippedMask = 0x1FFFFFFFu;

enum {
    TMXOrientationOrtho = 0,
    TMXOrientationHex = 1,
    TMXOrientationIso = 2,
    TMXOrientationStaggered = 3,
};

enum {
    TMXStaggerAxis_X = 0,
    TMXStaggerAxis_Y = 1,
};

enum {
    TMXStaggerIndex_Odd = 0,
    TMXStaggerIndex_Even = 1,
};

// Which element the parser is inside, for the "property" and "tile" elements.
enum {
    TMXPropertyNone = 0,
    TMXPropertyMap = 1,
    TMXPropertyLayer = 2,
    TMXPropertyObjectGroup = 3,
    TMXPropertyObject = 4,
    TMXPropertyTile = 5,
};

// Encodings of layer data (bits, gathered over the map's layers).
enum {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
    TMXLayerAttribCSV = 1 << 4,
};

class TMXMapInfo : public Ref, public SAXDelegator {
public:
    // Cells of one layer (16 MiB of GIDs).
    static constexpr std::size_t kMaxLayerTiles = 4u * 1024u * 1024u;
    // Cells of all layers of one map together (64 MiB of GIDs).
    static constexpr std::size_t kMaxMapTiles = 4u * kMaxLayerTiles;
    // Tile sizes, spacing, margins and hexagon sides, in pixels.
    static constexpr float kMaxTileSide = 16384.0f;
    // External tile set files read from within external tile set files.
    static constexpr int kMaxTilesetDepth = 4;
    // Bytes of external tile set files read for one map, each naming of a
    // file counted (a map naming one file many times reads it each time).
    static constexpr std::size_t kMaxTilesetBytes = 32u * 1024u * 1024u;

    // Null when the file cannot be read or is refused.
    static TMXMapInfo* create(const std::string& tmxFile);
    // resourcePath: the folder that file names in the text are relative to.
    static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXMapInfo();
    ~TMXMapInfo() override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    // Reads the file (a name the search paths hold, or a full path); a file
    // that cannot be had or is no well-formed XML is one line naming it.
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);

    // SAX callbacks.
    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int len) override;

    int getOrientation() const { return _orientation; }
    void setOrientation(int orientation) { _orientation = orientation; }
    int getStaggerAxis() const { return _staggerAxis; }
    void setStaggerAxis(int axis)
    {
        _staggerAxis = axis;
        _staggerStated = true;
    }
    int getStaggerIndex() const { return _staggerIndex; }
    void setStaggerIndex(int index)
    {
        _staggerIndex = index;
        _staggerStated = true;
    }
    // Whether the map named its stagger axis or index (a known "staggeraxis"
    // or "staggerindex" value, or a setter). Staggered maps that name
    // neither are laid out along y with their odd rows pushed right, the
    // layout such files were made for, rather than by the default axis (y)
    // and index (even).
    bool isStaggerStated() const { return _staggerStated; }
    int getHexSideLength() const { return _hexSideLength; }
    void setHexSideLength(int length) { _hexSideLength = length; }
    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& size) { _mapSize = size; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& size) { _tileSize = size; }
    const Vector<TMXLayerInfo*>& getLayers() const { return _layers; }
    Vector<TMXLayerInfo*>& getLayers() { return _layers; }
    void setLayers(const Vector<TMXLayerInfo*>& layers) { _layers = layers; }
    const Vector<TMXTilesetInfo*>& getTilesets() const { return _tilesets; }
    Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
    void setTilesets(const Vector<TMXTilesetInfo*>& tilesets) { _tilesets = tilesets; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    int getParentElement() const { return _parentElement; }
    void setParentElement(int element) { _parentElement = element; }
    int getParentGID() const { return _parentGID; }
    void setParentGID(int gid) { _parentGID = gid; }
    int getLayerAttribs() const { return _layerAttribs; }
    void setLayerAttribs(int attribs) { _layerAttribs = attribs; }
    bool isStoringCharacters() const { return _storingCharacters; }
    void setStoringCharacters(bool storing) { _storingCharacters = storing; }
    const ValueMap& getProperties() const { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    const ValueMapIntKey& getTileProperties() const { return _tileProperties; }
    void setTileProperties(const ValueMapIntKey& properties) { _tileProperties = properties; }
    const std::string& getCurrentString() const { return _currentString; }
    void setCurrentString(const std::string& text) { _currentString = text; }
    const std::string& getTMXFileName() const { return _TMXFileName; }
    void setTMXFileName(const std::string& fileName) { _TMXFileName = fileName; }
    const std::string& getExternalTilesetFileName() const { return _externalTilesetFilename; }

protected:
    // An element's attributes, name to value; the first value of a name stays.
    using Attributes = std::unordered_map<std::string, std::string>;

    void internalInit(const std::string& tmxFileName, const std::string& resourcePath);
    // The file for log lines ("map text" for a map given as text).
    const char* mapName() const;
    // Marks the parse as failed, with one log line.
    void refuse(const char* format, ...);
    // Reads and parses the XML file; false with *why set when the file
    // cannot be had or is no well-formed XML (the caller names it), false
    // with *why empty when what it holds was refused (already logged).
    // Reads and parses one file of at most `maxBytes`, adding what it read
    // to `*bytesRead` (when given) before parsing.
    bool readXMLFile(const std::string& xmlFilename, std::string* why, std::size_t maxBytes,
                     std::size_t* bytesRead = nullptr);
    // Logs and answers true for a name no file can have (empty, with a
    // backslash or a NUL).
    bool nameRefused(const std::string& name, const char* what) const;
    // The name read from `folder` (ending in "/"), or, when it is empty, from
    // the map's folder or the resource path; without either it stays
    // relative (found through the search paths), never rooted at "/".
    std::string composeName(const std::string& name, const std::string& folder) const;
    // The composed name as read, or "" when it leaves every root.
    std::string containedPath(const std::string& composed) const;
    // The name relative to the map's folder (or the resource path), or ""
    // (logged) when it would leave every root.
    std::string resolveMapRelative(const std::string& name, const char* what) const;
    // A tile set image's name: inside an external tile set file, the first
    // of beside that file and where the map's names are read that holds it;
    // elsewhere as resolveMapRelative. "" (logged) when both leave every
    // root.
    std::string resolveTilesetImage(const std::string& name) const;
    // The folders names from the map may reach, absolute, each ending in "/".
    std::vector<std::string> nameRoots() const;

    void startMap(const Attributes& attributes);
    void startTileset(const Attributes& attributes);
    void startTile(const Attributes& attributes);
    void startLayer(const Attributes& attributes);
    void startImageLayer(const Attributes& attributes);
    void startChunk();
    void startObjectGroup(const Attributes& attributes);
    void startImage(const Attributes& attributes);
    void startData(const Attributes& attributes);
    void startObject(const Attributes& attributes);
    void startProperty(const Attributes& attributes);
    void startPoints(const Attributes& attributes, const char* key);
    void endData();
    // Clears the hexagonal rotation bits from the layer's tiles (the
    // 60-degree one on hexagonal maps only) and counts them; once the map is
    // read, one line per bit gives the tiles and layers of the whole map.
    void dropHexagonalRotation(TMXLayerInfo* layer);
    void reportHexagonalRotation() const;
    // Hands the layer exactly width x height GIDs read from little-endian
    // bytes, or refuses them.
    void storeLayerBytes(TMXLayerInfo* layer, const unsigned char* bytes, std::int64_t length);
    void storeLayerCSV(TMXLayerInfo* layer);

    int _orientation = TMXOrientationOrtho;
    int _staggerAxis = TMXStaggerAxis_Y;
    int _staggerIndex = TMXStaggerIndex_Even;
    int _hexSideLength = 0;
    Size _mapSize;
    Size _tileSize;
    Vector<TMXLayerInfo*> _layers;
    Vector<TMXTilesetInfo*> _tilesets;
    Vector<TMXObjectGroup*> _objectGroups;
    int _parentElement = TMXPropertyNone;
    int _parentGID = 0;
    int _layerAttribs = 0;
    bool _storingCharacters = false;
    ValueMap _properties;
    int _xmlTileIndex = 0;
    std::string _TMXFileName;
    std::string _resources;
    std::string _currentString;
    ValueMapIntKey _tileProperties;
    int _currentFirstGID = -1;
    bool _recordFirstGID = true;
    std::string _externalTilesetFilename;

    // The encoding of the data element being read (TMXLayerAttrib bits).
    int _dataEncoding = 0;
    bool _insideData = false;
    int _tilesetDepth = 0;
    std::size_t _tilesetBytes = 0;
    // Full path of the external tile set file being read ("" in the map).
    std::string _tilesetFile;
    bool _failed = false;
    // Inside an image layer, a tile of a tile set, data given in chunks.
    bool _insideImageLayer = false;
    bool _insideTilesetTile = false;
    bool _chunkedData = false;
    // The last tile set found to be made of separate tile images.
    const TMXTilesetInfo* _imageCollection = nullptr;
    // The tile set being defined until its image is read.
    const TMXTilesetInfo* _tilesetAwaitingImage = nullptr;
    bool _staggerStated = false;
    // Tiles and layers that carried the hexagonal 60- and 120-degree
    // rotation flags, reported once the whole map is read.
    struct HexagonalTurns {
        std::size_t tiles = 0;
        std::size_t layers = 0;
    };
    HexagonalTurns _hexagonal60;
    HexagonalTurns _hexagonal120;
    // Cells of the layers read so far.
    std::size_t _mapCells = 0;
};

} // namespace e2d

/*
 * Reads a TMX map, from a file or from text, into records of tile sets, layers and object groups.
 * The XML parser calls startElement, textHandler and endElement; start tags append a record and
 * later tags fill in the last one, so the order of the document matters. External tile set files
 * are read by a nested parse into the same object while the outer one waits. Encoded layer data is
 * decoded when its end tag arrives. refuse() fails the whole map, while data that cannot be
 * decoded costs only its own layer its tiles.
 */
#include "2d/tilemaps/TMXMapInfo.h"

#include "2d/core/Director.h"
#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/Base64.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"
#include "platform/SAXParser.h"
#include "platform/SafeName.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

namespace e2d {

namespace {

// Attribute readers with the C library's lenient conversions: an absent
// attribute reads as "", 0 and false.
using TMXAttributes = std::unordered_map<std::string, std::string>;

// Hands out a reference into the attribute map, or to one shared empty string, so a caller may
// keep it as long as the map lives. An absent attribute and an empty one look alike here; tmxHas
// tells them apart.
const std::string& tmxAttribute(const TMXAttributes& attributes, const char* name)
{
    static const std::string empty;
    auto found = attributes.find(name);
    return found != attributes.end() ? found->second : empty;
}

bool tmxHas(const TMXAttributes& attributes, const char* name)
{
    return attributes.find(name) != attributes.end();
}

// A number as an int: not-a-number reads as 0, the rest is clamped to the
// range of int (the C conversions are undefined beyond it).
int tmxClampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits of int are exact as doubles, so the cast after the clamp is always in range.
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// The leading integer of the text, as atoi reads it, clamped.
int tmxIntOf(const std::string& text)
{
    // Trailing text is ignored, so "12px" reads as 12, and a number past the range of int, such as
    // 9999999999, becomes 2147483647.
    return tmxClampedInt(static_cast<double>(std::strtoll(text.c_str(), nullptr, 10)));
}

int tmxInt(const TMXAttributes& attributes, const char* name)
{
    return tmxIntOf(tmxAttribute(attributes, name));
}

float tmxFloat(const TMXAttributes& attributes, const char* name)
{
    // An overflowing text such as "1e999" comes back as infinity and is clamped to the largest
    // float, so callers get a finite number and need no test for infinity or not-a-number.
    const double value = std::atof(tmxAttribute(attributes, name).c_str());
    if (std::isnan(value))
        return 0.0f;
    const double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -limit, limit));
}

// Text other than "0" and "false" counts as true, the empty text of an absent attribute included.
// A caller with another default has to ask tmxHas first, as startLayer does.
bool tmxBool(const TMXAttributes& attributes, const char* name)
{
    const std::string& text = tmxAttribute(attributes, name);
    return !(text == "0" || text == "false");
}

// Tile numbers need the full 32 bits, because their top bits carry the flip flags. Read through
// tmxInt, 2147483649 (tile 1 with the highest bit set) would be clamped to 2147483647 and become
// another tile.
std::uint32_t tmxUnsigned(const std::string& text)
{
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// Without a director the scale is 1, so a map can be read without one being set up.
float tmxContentScale()
{
    return Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
}

// The folder part of path, up to and including its last '/', or "".
std::string tmxFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A colour key as the map writes it: six hex digits, "#" allowed before them.
bool tmxColourKey(const std::string& text, Color3B& colour)
{
    const std::string digits = !text.empty() && text.front() == '#' ? text.substr(1) : text;
    if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // "#FF8000" gives 0xFF8000: shifted by 16 it leaves FF, shifted by 8 and cut to a byte 80, and
    // its low byte is 00. On text that is refused, colour stays untouched.
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
    colour = Color3B(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value));
    return true;
}

// Turns one "x,y" piece into a dictionary of whole pixels with the group's offset added: "10,20"
// with an offset of (5, 5) gives x 15 and y 25. A piece without a comma gets no "y", an empty
// piece gives an empty dictionary, and text after a second comma is ignored. Unlike an object's
// position, the values are neither divided by the content scale nor turned to count up from the
// bottom.
Value tmxPointDict(const std::string& piece, const Vec2& groupOffset)
{
    ValueMap point;
    const std::size_t comma = piece.find(',');
    const std::string xText = piece.substr(0, comma);
    // The sum is formed in double and then clamped, since two large ints could overflow when added
    // as int.
    if (!xText.empty() || comma != std::string::npos)
        point["x"] = Value(tmxClampedInt(static_cast<double>(tmxIntOf(xText)) + tmxClampedInt(groupOffset.x)));
    if (comma != std::string::npos) {
        const std::size_t next = piece.find(',', comma + 1);
        const std::string yText =
            piece.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        point["y"] = Value(tmxClampedInt(static_cast<double>(tmxIntOf(yText)) + tmxClampedInt(groupOffset.y)));
    }
    return Value(std::move(point));
}

} // namespace

// The result is null when the map cannot be read. A map that does come back may still hold layers
// without tiles, because layer data that does not decode is only logged.
TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile)
{
    return initAutoreleased(new (std::nothrow) TMXMapInfo(),
                            [&](TMXMapInfo* made) { return made->initWithTMXFile(tmxFile); });
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    return initAutoreleased(new (std::nothrow) TMXMapInfo(),
                            [&](TMXMapInfo* made) { return made->initWithXML(tmxString, resourcePath); });
}

TMXMapInfo::TMXMapInfo() = default;

TMXMapInfo::~TMXMapInfo() = default;

void TMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath)
{
    // An empty argument leaves its field as it was: a map from a file sets only the file name, a
    // map from text only the resource path. composeName and nameRoots look at both to decide where
    // relative names start.
    if (!tmxFileName.empty())
        _TMXFileName = FileUtils::getInstance()->fullPathForFilename(tmxFileName);
    if (!resourcePath.empty())
        _resources = resourcePath;
    _objectGroups.reserve(4);
    _currentString.clear();
    _storingCharacters = false;
    _layerAttribs = TMXLayerAttribNone;
    _parentElement = TMXPropertyNone;
    _currentFirstGID = -1;
    _failed = false;
    // Counts the external tile set bytes read for this map; startTileset takes its remaining
    // allowance from it.
    _tilesetBytes = 0;
    _hexagonal60 = HexagonalTurns();
    _hexagonal120 = HexagonalTurns();
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile)
{
    internalInit(tmxFile, std::string());
    // No full path: no search path holds the file. The map is named as given,
    // since there is no path to name.
    if (_TMXFileName.empty()) {
        log("TMX: map \"%s\" refused: no such file in the search paths", tmxFile.c_str());
        return false;
    }
    std::string why;
    const bool parsed = readXMLFile(_TMXFileName, &why, SAXParser::kMaxBytes);
    // A map stopped by refuse() has had its own log line and puts nothing in why, so it is not
    // reported here a second time.
    if (!why.empty())
        log("TMX: map \"%s\" refused: %s", _TMXFileName.c_str(), why.c_str());
    // A map that failed to read is not drawn: its tiles' turns do not matter.
    if (parsed)
        reportHexagonalRotation();
    return parsed;
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    internalInit(std::string(), resourcePath);
    const bool parsed = parseXMLString(tmxString);
    // A map that failed to read is not drawn: its tiles' turns do not matter.
    if (parsed)
        reportHexagonalRotation();
    return parsed;
}

// Reads into the record as it stands. Unlike the two init methods it does not reset the reading
// state first, so a map already refused stays refused, and it does not report hexagonal turns
// afterwards.
bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename)
{
    std::string why;
    const bool parsed = readXMLFile(xmlFilename, &why, SAXParser::kMaxBytes);
    if (!why.empty())
        log("TMX: \"%s\" refused: %s", xmlFilename.c_str(), why.c_str());
    return parsed;
}

// Serves the map file and, called again from within a start tag, its external tile set files. Each
// call has its own buffer and parser, with this object as the delegate of them all. A false result
// with why still empty can mean that refuse() stopped the reading and has logged the reason.
bool TMXMapInfo::readXMLFile(const std::string& xmlFilename, std::string* why, std::size_t maxBytes,
                             std::size_t* bytesRead)
{
    // Read here rather than by the parser, so that a file that cannot be
    // had (missing, a FIFO, a broken link, too large, empty, not XML) comes
    // back as one reason for the caller's one line.
    FileUtils* files = FileUtils::getInstance();
    *why = files->refusalOf(xmlFilename, maxBytes);
    if (!why->empty())
        return false;
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    if (files->loadFileInto(files->fullPathForFilename(xmlFilename), buffer, static_cast<int64_t>(maxBytes), why) !=
        FileUtils::Status::Ok) {
        if (why->empty())
            *why = "it cannot be read";
        return false;
    }
    // Counted before the parse, because the file may name further tile set files while it is being
    // parsed; their allowance must already be less this one.
    if (bytesRead)
        *bytesRead += static_cast<std::size_t>(data.getSize());
    SAXParser parser;
    if (!parser.init("UTF-8")) {
        *why = "no XML parser";
        return false;
    }
    parser.setDelegator(this);
    const bool parsed =
        parser.parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()), why);
    // refuse() does not stop the parser, which may reach the end of well-formed text and report
    // success. The flag turns that into a failure.
    return parsed && !_failed;
}

// Empty text fails without a log line; text that is not well-formed gets one. A refusal raised by
// a tag has logged its own.
bool TMXMapInfo::parseXMLString(const std::string& xmlString)
{
    if (xmlString.empty())
        return false;
    SAXParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    const bool parsed = parser.parse(xmlString.c_str(), xmlString.size());
    if (!parsed)
        log("TMX: map text refused: not well-formed XML");
    return parsed && !_failed;
}

// The name for log lines. The pointer belongs to _TMXFileName, so it is meant for immediate use
// and not for keeping.
const char* TMXMapInfo::mapName() const
{
    return _TMXFileName.empty() ? "map text" : _TMXFileName.c_str();
}

// Logs the reason, cut to 511 characters, and marks the map as failed. It does not leave the
// calling method, so a caller with more steps to skip must return itself. From then on the three
// parser callbacks return at once.
void TMXMapInfo::refuse(const char* format, ...)
{
    char reason[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    log("TMX: %s refused: %s", mapName(), reason);
    _failed = true;
}

// Lists the folders an absolute name may lie in, as absolute normalized paths without duplicates.
// Each ends in '/', which makes the prefix test in containedPath stop at a folder's edge:
// "/res/maps/" matches "/res/maps/a.png" but not "/res/maps2/a.png".
std::vector<std::string> TMXMapInfo::nameRoots() const
{
    std::vector<std::string> roots;
    auto add = [&roots](const std::string& folder) {
        // A map given as text has no folder of its own, so tmxFolderOf yields "" for it.
        if (folder.empty())
            return;
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
        if (error)
            return;
        std::string root = absolute.lexically_normal().generic_string();
        if (root.empty() || root.back() != '/')
            root += '/';
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    };
    // Where the lookup finds files: a relative search path lies below the
    // resource root (itself one of them) wherever the client was started.
    if (FileUtils* files = FileUtils::getInstance()) {
        for (const std::string& folder : files->searchFolders())
            add(folder);
    }
    add(tmxFolderOf(_TMXFileName));
    // A relative resource path is a name the lookup resolves, inside the
    // folders above; read against the working folder it could name another.
    if (!_resources.empty() && _resources.front() == '/')
        add(_resources);
    return roots;
}

// Has to run before composeName, which reads the first character of the name and so relies on it
// not being empty.
bool TMXMapInfo::nameRefused(const std::string& name, const char* what) const
{
    if (!name.empty() && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos)
        return false;
    log("TMX: %s: %s \"%s\" refused: a name must not be empty or hold a backslash", mapName(), what, name.c_str());
    return true;
}

// Picks the folder a name starts from. An absolute name stands as it is; otherwise the folder
// passed in comes first, then the map file's folder, then the resource path, and last the bare
// name, left to the search paths. With the map at "/res/maps/a.tmx", "img/t.png" becomes
// "/res/maps/img/t.png". The result is not yet checked; containedPath does that.
std::string TMXMapInfo::composeName(const std::string& name, const std::string& folder) const
{
    if (name.front() == '/')
        return name;
    if (!folder.empty())
        return folder + name;
    if (_TMXFileName.find('/') != std::string::npos)
        return tmxFolderOf(_TMXFileName) + name;
    if (!_resources.empty())
        return _resources + "/" + name;
    return name;
}

// Returns the path when it stays within the allowed folders and "" when it does not, without
// logging; the callers word the refusal. The ".." steps are resolved first, on the text alone, so
// that the tests see where the name ends up: "maps/../t.png" becomes "t.png" and passes,
// "../t.png" does not.
std::string TMXMapInfo::containedPath(const std::string& composed) const
{
    const std::filesystem::path normal = std::filesystem::path(composed).lexically_normal();
    if (normal.is_relative()) {
        // Found through the search paths: it must not climb above them.
        const std::string relative = normal.generic_string();
        if (!relative.empty() && relative != "." && relative.compare(0, 2, "..") != 0)
            return joinSafeName(std::string(), relative);
        return std::string();
    }
    // Anywhere inside one of the resource roots (the search paths, the
    // map's own folder, the resource path of a map given as text).
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(normal, error);
    // After an error the path is empty, which is longer than no root and so is refused below.
    const std::string path = error ? std::string() : absolute.lexically_normal().generic_string();
    for (const std::string& root : nameRoots()) {
        // The path must be longer than the root: the folder itself names no file.
        if (path.size() > root.size() && path.compare(0, root.size(), root) == 0)
            return joinSafeName(root, path.substr(root.size()));
    }
    return std::string();
}

// An empty result means refused, and the log line has been written by then, either by nameRefused
// or here. Callers need not report it again.
std::string TMXMapInfo::resolveMapRelative(const std::string& name, const char* what) const
{
    if (nameRefused(name, what))
        return std::string();
    std::string path = containedPath(composeName(name, std::string()));
    if (path.empty())
        log("TMX: %s: %s \"%s\" refused: names must stay inside the resource search paths or the map's folder",
            mapName(), what, name.c_str());
    return path;
}

std::string TMXMapInfo::resolveTilesetImage(const std::string& name) const
{
    // No tile set file is open, so the tile set is written in the map itself and the map's folder
    // is the only place to start from.
    if (_tilesetFile.empty())
        return resolveMapRelative(name, "tile set image");
    if (nameRefused(name, "tile set image"))
        return std::string();
    // The map editor names an external tile set's image from the tile set
    // file's folder; some maps name it from the map's folder, the same one
    // when both files share it. The first of the two that holds the file
    // wins; when neither does, the tile set file's folder stands, so the
    // line saying the image is missing names where the editor put it.
    const std::string candidates[] = {containedPath(composeName(name, tmxFolderOf(_tilesetFile))),
                                      containedPath(composeName(name, std::string()))};
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& path : candidates) {
        if (!path.empty() && files && files->isFileExist(path))
            return path;
    }
    for (const std::string& path : candidates) {
        if (!path.empty())
            return path;
    }
    log("TMX: %s: tile set image \"%s\" of tile set file \"%s\" refused: names must stay inside the resource "
        "search paths or the map's folder",
        mapName(), name.c_str(), _tilesetFile.c_str());
    return std::string();
}

// --- start tags ------------------------------------------------------------------

void TMXMapInfo::startElement(void* /*ctx*/, const char* name, const char** atts)
{
    // The parser goes on through the rest of the document after a refusal; nothing more of it may
    // be stored.
    if (_failed)
        return;
    Attributes attributes;
    // The parser passes names and values in turn, closed by a null pointer; the list itself may be
    // null for an element without attributes.
    for (int i = 0; atts && atts[i] && atts[i + 1]; i += 2)
        attributes.emplace(atts[i], atts[i + 1]); // the first value of a name stays

    const std::string element = name;
    if (element == "map")
        startMap(attributes);
    else if (element == "tileset")
        startTileset(attributes);
    else if (element == "tile")
        startTile(attributes);
    else if (element == "layer")
        startLayer(attributes);
    else if (element == "imagelayer")
        startImageLayer(attributes);
    else if (element == "chunk")
        startChunk();
    else if (element == "objectgroup")
        startObjectGroup(attributes);
    else if (element == "tileoffset") {
        // The offset belongs to the tile set begun last, and is dropped when there is none yet.
        if (!_tilesets.empty())
            _tilesets.back()->_tileOffset = Vec2(tmxFloat(attributes, "x"), tmxFloat(attributes, "y"));
    } else if (element == "image")
        startImage(attributes);
    else if (element == "data")
        startData(attributes);
    else if (element == "object")
        startObject(attributes);
    else if (element == "property")
        startProperty(attributes);
    else if (element == "polygon")
        startPoints(attributes, "points");
    else if (element == "polyline")
        startPoints(attributes, "polylinePoints");
}

void TMXMapInfo::startMap(const TMXAttributes& attributes)
{
    // A value other than these four leaves the orientation as it was.
    const std::string& orientation = tmxAttribute(attributes, "orientation");
    if (orientation == "orthogonal")
        _orientation = TMXOrientationOrtho;
    else if (orientation == "isometric")
        _orientation = TMXOrientationIso;
    else if (orientation == "hexagonal")
        _orientation = TMXOrientationHex;
    else if (orientation == "staggered")
        _orientation = TMXOrientationStaggered;

    // Only an axis or index the map names reaches the setters. The difference matters later, as a
    // staggered map that names neither gets a layout of its own.
    const std::string& axis = tmxAttribute(attributes, "staggeraxis");
    if (axis == "x")
        setStaggerAxis(TMXStaggerAxis_X);
    else if (axis == "y")
        setStaggerAxis(TMXStaggerAxis_Y);
    const std::string& index = tmxAttribute(attributes, "staggerindex");
    if (index == "odd")
        setStaggerIndex(TMXStaggerIndex_Odd);
    else if (index == "even")
        setStaggerIndex(TMXStaggerIndex_Even);
    else if (axis == "x" || axis == "y")
        // An axis without an index: the map editor reads the index odd.
        setStaggerIndex(TMXStaggerIndex_Odd);

    _hexSideLength = tmxClampedInt(tmxFloat(attributes, "hexsidelength"));
    _mapSize = Size(tmxFloat(attributes, "width"), tmxFloat(attributes, "height"));
    _tileSize = Size(tmxFloat(attributes, "tilewidth"), tmxFloat(attributes, "tileheight"));
    // Text that is no number reads as 0, so "abc" is refused here like a missing attribute. Object
    // positions and group offsets are computed from these sizes later on.
    for (const char* required : {"width", "height", "tilewidth", "tileheight"}) {
        if (!(tmxFloat(attributes, required) > 0.0f)) {
            refuse("the map's \"%s\" is missing or not positive", required);
            return;
        }
    }
    if (_mapSize.width > static_cast<float>(kMaxLayerTiles) || _mapSize.height > static_cast<float>(kMaxLayerTiles) ||
        _tileSize.width > kMaxTileSide || _tileSize.height > kMaxTileSide || _hexSideLength < -kMaxTileSide ||
        _hexSideLength > kMaxTileSide) {
        refuse("the map's size or tile size is out of bounds (at most %zu tiles and %g pixels a side)", kMaxLayerTiles,
               static_cast<double>(kMaxTileSide));
        return;
    }
    // From here on, property elements belong to the map, until another element takes over.
    _parentElement = TMXPropertyMap;
}

void TMXMapInfo::startTileset(const TMXAttributes& attributes)
{
    // A tile set without a source is described right here, in the map or in an external file. One
    // with a source only points to such a file, which is read on the spot, so its tile set takes
    // its place in the list in the map's order.
    const std::string& source = tmxAttribute(attributes, "source");
    if (source.empty()) {
        auto* tileset = new (std::nothrow) TMXTilesetInfo();
        if (!tileset)
            return;
        tileset->_name = tmxAttribute(attributes, "name");
        // An external file does not know its first tile number; the map's element that names the
        // file gives it. For firstgid="101" the outer call leaves 101 in _currentFirstGID, and the
        // nested call for the file's own tileset element takes it from there.
        if (_recordFirstGID) {
            tileset->_firstGid = static_cast<std::uint32_t>(std::max(tmxInt(attributes, "firstgid"), 0));
        } else {
            tileset->_firstGid = static_cast<std::uint32_t>(std::max(_currentFirstGID, 0));
            _currentFirstGID = 0;
        }
        tileset->_spacing = tmxInt(attributes, "spacing");
        tileset->_margin = tmxInt(attributes, "margin");
        tileset->_tileSize = Size(tmxFloat(attributes, "tilewidth"), tmxFloat(attributes, "tileheight"));
        // The list holds the record from here on, so the reference from its creation is given up.
        // The raw pointers used below and in _tilesetAwaitingImage rely on the list keeping it.
        _tilesets.pushBack(tileset);
        tileset->release();
        // startImage clears this when an image element comes; if it is still set at the end tag,
        // endElement logs that the tile set names no image.
        _tilesetAwaitingImage = tileset;
        if (!(tileset->_tileSize.width > 0.0f) || !(tileset->_tileSize.height > 0.0f))
            refuse("tile set \"%s\" has no positive tile size", tileset->_name.c_str());
        else if (tileset->_tileSize.width > kMaxTileSide || tileset->_tileSize.height > kMaxTileSide ||
                 tileset->_spacing > kMaxTileSide || tileset->_margin > kMaxTileSide)
            refuse("tile set \"%s\" has tiles, spacing or margin over %g pixels", tileset->_name.c_str(),
                   static_cast<double>(kMaxTileSide));
        else if (tileset->_spacing < 0 || tileset->_margin < 0)
            refuse("tile set \"%s\" has a negative spacing or margin", tileset->_name.c_str());
        return;
    }

    _externalTilesetFilename = source;
    const std::string path = resolveMapRelative(source, "external tile set");
    // Only this tile set is lost, with the line resolveMapRelative logged; the map is read on.
    if (path.empty())
        return;
    // Tile set files can name further ones, even themselves. The depth limit ends such a chain
    // before the nested parses use up the stack.
    if (_tilesetDepth >= kMaxTilesetDepth) {
        refuse("external tile sets are nested deeper than %d files (\"%s\")", kMaxTilesetDepth, source.c_str());
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(path) : std::string();
    // The min keeps the unsigned subtraction from wrapping: with a limit of 100 and 130 bytes
    // counted, 0 is left and not a huge number.
    const std::size_t left = kMaxTilesetBytes - std::min(_tilesetBytes, kMaxTilesetBytes);
    // A file that is not found gets -1 and passes the size test, so that readXMLFile below can
    // find out and word the reason.
    const std::int64_t size = fullPath.empty() ? -1 : files->getFileSize(fullPath);
    if (size > 0 && static_cast<std::uint64_t>(size) > left) {
        refuse("its external tile set files pass %zu bytes in all, each naming counted (\"%s\")", kMaxTilesetBytes,
               source.c_str());
        return;
    }
    _currentFirstGID = std::max(tmxInt(attributes, "firstgid"), 0);
    // Goes back to true at the next tileset end tag. When the file cannot be read, that is the end
    // tag of the map's own element, so the tile set after it reads its own number again.
    _recordFirstGID = false;
    ++_tilesetDepth;
    // resolveTilesetImage looks in the folder of _tilesetFile. The enclosing file's name is put
    // back after the nested read, so that images named later in that file still start from its own
    // folder.
    const std::string enclosingFile = _tilesetFile;
    _tilesetFile = fullPath;
    std::string why;
    // A file that cannot be read costs the map this tile set only. When the map was refused during
    // the nested read, the reason is already logged.
    if (!readXMLFile(path, &why, left, &_tilesetBytes) && !_failed)
        log("TMX: %s: external tile set \"%s\" could not be read: %s", mapName(), source.c_str(),
            why.empty() ? "it holds no tile set" : why.c_str());
    _tilesetFile = enclosingFile;
    --_tilesetDepth;
}

void TMXMapInfo::startTile(const TMXAttributes& attributes)
{
    // The same tag has two meanings: within a layer it is the next cell of unencoded data, within
    // a tile set it opens the record of one tile.
    if (_parentElement == TMXPropertyLayer) {
        if (_layers.empty() || _chunkedData)
            return;
        TMXLayerInfo* layer = _layers.back();
        const std::size_t cells = layer->getTileCount();
        // There is no array for encoded data or after a failed allocation, and tiles beyond the
        // layer's cells are ignored, so the write below stays inside the array.
        if (!layer->_tiles || _xmlTileIndex < 0 || static_cast<std::size_t>(_xmlTileIndex) >= cells)
            return;
        layer->_tiles[_xmlTileIndex++] = tmxUnsigned(tmxAttribute(attributes, "gid"));
        return;
    }
    if (_tilesets.empty())
        return;
    // Properties are kept under the map-wide number: tile 4 of a tile set that starts at 101 is
    // stored as 105. An empty dictionary is put there at once, replacing an earlier one, and
    // startProperty fills it.
    _parentGID = tmxClampedInt(static_cast<double>(_tilesets.back()->_firstGid) + tmxInt(attributes, "id"));
    _tileProperties[_parentGID] = Value(ValueMap());
    _parentElement = TMXPropertyTile;
    // Tells startImage that an image found now belongs to this single tile and not to the whole
    // set.
    _insideTilesetTile = true;
}

void TMXMapInfo::startLayer(const TMXAttributes& attributes)
{
    auto* layer = new (std::nothrow) TMXLayerInfo();
    if (!layer)
        return;
    layer->_name = tmxAttribute(attributes, "name");
    layer->_layerSize = Size(tmxFloat(attributes, "width"), tmxFloat(attributes, "height"));
    // A layer without the attribute is visible.
    layer->_visible = tmxHas(attributes, "visible") ? tmxBool(attributes, "visible") : true;
    if (tmxHas(attributes, "opacity")) {
        // The fraction is cut off after scaling: an opacity of 0.5 gives 127.5 and is stored as
        // 127. Values outside 0 to 1 end at 0 or 255.
        const float opacity = tmxFloat(attributes, "opacity") * 255.0f;
        layer->_opacity = std::isnan(opacity) ? 0 : static_cast<std::uint8_t>(std::clamp(opacity, 0.0f, 255.0f));
    } else {
        layer->_opacity = 255;
    }
    layer->_offset = Vec2(tmxFloat(attributes, "x"), tmxFloat(attributes, "y"));
    _layers.pushBack(layer);
    layer->release();
    _parentElement = TMXPropertyLayer;

    const Size& size = layer->_layerSize;
    // Less than one whole cell each way is no layer. Written with the negation, the test would
    // catch not-a-number as well.
    if (!(size.width >= 1.0f) || !(size.height >= 1.0f)) {
        refuse("layer \"%s\" has no positive width and height", layer->_name.c_str());
        return;
    }
    // The product is taken in double, as a float no longer holds each whole number past 16777216.
    // The test has to come before getTileCount, whose cast is undefined for a product beyond
    // size_t, and before startData allocates the array.
    if (static_cast<double>(size.width) * size.height > static_cast<double>(kMaxLayerTiles)) {
        refuse("layer \"%s\" of %.0f x %.0f tiles exceeds %zu tiles", layer->_name.c_str(), size.width, size.height,
               kMaxLayerTiles);
        return;
    }
    // Adds up the cells of hidden layers too, since their tiles are read and stored like the
    // others. Many layers within the limit for one could otherwise still take unbounded memory
    // together.
    _mapCells += layer->getTileCount();
    if (_mapCells > kMaxMapTiles)
        refuse("layer \"%s\" brings the map's layers past %zu cells in all", layer->_name.c_str(), kMaxMapTiles);
}

void TMXMapInfo::startImageLayer(const TMXAttributes& attributes)
{
    // Its image is no tile set's, and its properties belong to no record.
    log("TMX: %s: image layer \"%s\" is not read", mapName(), tmxAttribute(attributes, "name").c_str());
    // Without this flag startImage would take the layer's picture for the image of the tile set
    // read last.
    _insideImageLayer = true;
    _parentElement = TMXPropertyNone;
}

void TMXMapInfo::startChunk()
{
    // Acts on the first chunk of a data element only, so the line is logged once per layer.
    if (!_insideData || _chunkedData || _layers.empty())
        return;
    TMXLayerInfo* layer = _layers.back();
    log("TMX: %s: layer \"%s\": its data is in chunks: infinite maps are not read; the layer keeps no tiles", mapName(),
        layer->_name.c_str());
    // Makes startTile ignore the tiles inside the chunks and endData skip the decoding. The array
    // startData may have made for unencoded tiles is freed by setTiles.
    _chunkedData = true;
    layer->setTiles(nullptr);
    _storingCharacters = false;
    _currentString.clear();
}

void TMXMapInfo::startObjectGroup(const TMXAttributes& attributes)
{
    auto* group = new (std::nothrow) TMXObjectGroup();
    if (!group)
        return;
    group->setGroupName(tmxAttribute(attributes, "name"));
    // The group's offset is given in tiles and kept in pixels: x="2" on a map with tiles 32 wide
    // gives 64. This needs the tile size, so the map element must have been read.
    group->setPositionOffset(
        Vec2(tmxFloat(attributes, "x") * _tileSize.width, tmxFloat(attributes, "y") * _tileSize.height));
    _objectGroups.pushBack(group);
    group->release();
    _parentElement = TMXPropertyObjectGroup;
}

void TMXMapInfo::startImage(const TMXAttributes& attributes)
{
    if (_insideImageLayer || _tilesets.empty())
        return;
    TMXTilesetInfo* tileset = _tilesets.back();
    if (_tilesetAwaitingImage == tileset)
        _tilesetAwaitingImage = nullptr;
    if (_insideTilesetTile) {
        // A set of separate images, one per tile: not cut from one image, so
        // no tile of it can be drawn right.
        if (_imageCollection != tileset)
            log("TMX: %s: tile set \"%s\" is made of separate tile images, which are not read; its tiles are not "
                "drawn",
                mapName(), tileset->_name.c_str());
        // Remembers the set, so that its further tile images are not logged again and a later
        // image for the whole set is ignored as well. Clearing the names also drops an image that
        // came before the tile's.
        _imageCollection = tileset;
        tileset->_sourceImage.clear();
        tileset->_originSourceImage.clear();
        return;
    }
    if (_imageCollection == tileset)
        return;
    const std::string& source = tmxAttribute(attributes, "source");
    // Keeps the name as written beside the resolved path, which is empty when the name was
    // refused.
    tileset->_originSourceImage = source;
    tileset->_sourceImage = resolveTilesetImage(source);
    const std::string& trans = tmxAttribute(attributes, "trans");
    tileset->_hasTransparentColor = !trans.empty() && tmxColourKey(trans, tileset->_transparentColor);
    if (!trans.empty() && !tileset->_hasTransparentColor)
        log("TMX: %s: tile set \"%s\": colour key \"%s\" is not six hex digits; the image is drawn without one",
            mapName(), tileset->_name.c_str(), trans.c_str());
}

void TMXMapInfo::startData(const TMXAttributes& attributes)
{
    if (_layers.empty())
        return;
    TMXLayerInfo* layer = _layers.back();
    const std::string& encoding = tmxAttribute(attributes, "encoding");
    const std::string& compression = tmxAttribute(attributes, "compression");
    _insideData = true;
    _chunkedData = false;
    // A value of 0 stands for data that cannot be read; endData then drops the gathered text and
    // the layer stays without tiles.
    _dataEncoding = 0;
    _currentString.clear();
    if (encoding.empty()) {
        _dataEncoding = TMXLayerAttribNone;
        // The array starts out zeroed, so cells for which no tile element follows stay empty.
        // startTile fills it in order through _xmlTileIndex.
        auto* tiles = new (std::nothrow) std::uint32_t[layer->getTileCount()]();
        layer->setTiles(tiles);
        _xmlTileIndex = 0;
    } else if (encoding == "base64") {
        _dataEncoding = TMXLayerAttribBase64;
        _storingCharacters = true;
        if (compression == "gzip") {
            _dataEncoding |= TMXLayerAttribGzip;
        } else if (compression == "zlib") {
            _dataEncoding |= TMXLayerAttribZlib;
        } else if (!compression.empty()) {
            log("TMX: %s: layer \"%s\": compression \"%s\" is not supported; the layer keeps no tiles", mapName(),
                layer->_name.c_str(), compression.c_str());
            _dataEncoding = 0;
        }
    } else if (encoding == "csv") {
        _dataEncoding = TMXLayerAttribCSV;
        _storingCharacters = true;
    } else {
        log("TMX: %s: layer \"%s\": encoding \"%s\" is not supported; the layer keeps no tiles", mapName(),
            layer->_name.c_str(), encoding.c_str());
    }
    // _layerAttribs gathers the encodings of the layers read so far, while _dataEncoding is that
    // of the current data element and the one endData goes by.
    _layerAttribs |= _dataEncoding;
}

void TMXMapInfo::startObject(const TMXAttributes& attributes)
{
    if (_objectGroups.empty())
        return;
    TMXObjectGroup* group = _objectGroups.back();
    ValueMap object;
    // These four keys are present in each object's dictionary, with a null value where the
    // attribute is absent. The "gid" stays text.
    for (const char* key : {"name", "type", "gid", "id"})
        object[key] = tmxHas(attributes, key) ? Value(tmxAttribute(attributes, key)) : Value();
    const float scale = tmxContentScale();
    const Vec2& offset = group->getPositionOffset();
    const int x = tmxInt(attributes, "x");
    const int y = tmxInt(attributes, "y");
    const int width = tmxInt(attributes, "width");
    const int height = tmxInt(attributes, "height");
    object["x"] = Value((offset.x + static_cast<float>(x)) / scale);
    // Map files count y down from the top; nodes count it up from the bottom.
    const float mapHeight = _mapSize.height * _tileSize.height;
    // Gives the distance of the object's lower edge from the bottom of the map. On a map of 10
    // rows of 32 pixels, an object at y 64 with height 32 and no group offset gets 320 - 64 - 32 =
    // 224, or 112 with a content scale of 2.
    object["y"] = Value((mapHeight - static_cast<float>(y) - offset.y - static_cast<float>(height)) / scale);
    object["width"] = Value(static_cast<float>(width) / scale);
    object["height"] = Value(static_cast<float>(height) / scale);
    // The object is stored before its child elements arrive, because startProperty and startPoints
    // write into the last object of the last group.
    group->getObjects().push_back(Value(std::move(object)));
    _parentElement = TMXPropertyObject;
}

void TMXMapInfo::startProperty(const TMXAttributes& attributes)
{
    const std::string& name = tmxAttribute(attributes, "name");
    const Value value = tmxHas(attributes, "value") ? Value(tmxAttribute(attributes, "value")) : Value();
    // The property goes to the element _parentElement names, and is dropped when that is none. For
    // the map, layers and groups the first value of a name stays; for objects and tiles a later
    // one replaces it.
    switch (_parentElement) {
    case TMXPropertyMap:
        _properties.emplace(name, value);
        break;
    case TMXPropertyLayer:
        if (!_layers.empty())
            _layers.back()->getProperties().emplace(name, value);
        break;
    case TMXPropertyObjectGroup:
        if (!_objectGroups.empty())
            _objectGroups.back()->getProperties().emplace(name, value);
        break;
    case TMXPropertyObject:
        if (!_objectGroups.empty() && !_objectGroups.back()->getObjects().empty()) {
            Value& object = _objectGroups.back()->getObjects().back();
            // An object's properties share one dictionary with its own entries, so a property
            // named "width" replaces the width startObject stored.
            if (object.getType() == Value::Type::MAP)
                object.asValueMap()[name] = value;
        }
        break;
    case TMXPropertyTile: {
        Value& tile = _tileProperties[_parentGID];
        if (tile.getType() != Value::Type::MAP)
            tile = Value(ValueMap());
        tile.asValueMap()[name] = value;
        break;
    }
    default:
        break;
    }
}

void TMXMapInfo::startPoints(const TMXAttributes& attributes, const char* key)
{
    if (_objectGroups.empty() || _objectGroups.back()->getObjects().empty())
        return;
    TMXObjectGroup* group = _objectGroups.back();
    Value& object = group->getObjects().back();
    const std::string& text = tmxAttribute(attributes, "points");
    if (object.getType() != Value::Type::MAP || text.empty())
        return;
    // Cuts the text at its blanks: "0,0 32,0 32,16" gives three dictionaries in that order. They
    // are stored in the object under key, which tells a polygon from a polyline.
    ValueVector points;
    points.reserve(10);
    std::size_t begin = 0;
    while (true) {
        const std::size_t space = text.find(' ', begin);
        points.push_back(
            tmxPointDict(text.substr(begin, space == std::string::npos ? std::string::npos : space - begin),
                         group->getPositionOffset()));
        if (space == std::string::npos)
            break;
        begin = space + 1;
    }
    object.asValueMap()[key] = Value(std::move(points));
}

// --- end tags and text --------------------------------------------------------------

void TMXMapInfo::endElement(void* /*ctx*/, const char* name)
{
    if (_failed)
        return;
    const std::string element = name;
    if (element == "data") {
        // The layer is looked up before endData runs, because endData clears _insideData. It is
        // null for a data element that startData did not take up.
        TMXLayerInfo* layer = _insideData && !_layers.empty() ? _layers.back() : nullptr;
        endData();
        if (layer)
            dropHexagonalRotation(layer);
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        _parentElement = TMXPropertyNone;
    } else if (element == "tileset") {
        // Runs for the end tag inside an external file and again for the map's element that named
        // the file. The second pass also tidies up when the file broke off halfway, for example
        // inside a tile.
        _recordFirstGID = true;
        _insideTilesetTile = false;
        if (_tilesetAwaitingImage) {
            log("TMX: %s: tile set \"%s\" names no image; its tiles are not drawn", mapName(),
                _tilesetAwaitingImage->_name.c_str());
            _tilesetAwaitingImage = nullptr;
        }
    } else if (element == "tile") {
        _insideTilesetTile = false;
    } else if (element == "imagelayer") {
        _insideImageLayer = false;
    }
}

void TMXMapInfo::textHandler(void* /*ctx*/, const char* text, int len)
{
    // The parser may deliver one element's text in several pieces, hence the appending. Text
    // outside encoded layer data is not kept.
    if (!_storingCharacters || _failed || len <= 0)
        return;
    // The document is bounded by the parser, and so is the text of one element.
    _currentString.append(text, static_cast<std::size_t>(len));
}

// Turns the gathered text into the layer's tile array, by the encoding startData noted. On each
// path that fails, the layer is left without new tiles, and reading goes on with the next element.
void TMXMapInfo::endData()
{
    if (!_insideData || _layers.empty())
        return;
    _insideData = false;
    TMXLayerInfo* layer = _layers.back();
    if (_chunkedData) {
        _chunkedData = false;
        _xmlTileIndex = 0;
        return;
    }
    if (_dataEncoding & TMXLayerAttribBase64) {
        _storingCharacters = false;
        unsigned char* decoded = nullptr;
        // The decoded buffer is released with free on each path below. It cannot be handed to the
        // layer, which frees its array with delete[]; storeLayerBytes therefore copies.
        const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(_currentString.data()),
                                               static_cast<unsigned int>(_currentString.size()), &decoded);
        _currentString.clear();
        if (!decoded || decodedLength <= 0) {
            std::free(decoded);
            log("TMX: %s: layer \"%s\": the base64 data does not decode; the layer keeps no tiles", mapName(),
                layer->_name.c_str());
            return;
        }
        if (_dataEncoding & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
            // A cell takes 4 bytes, so a layer of 10 x 10 is expected to inflate to 400 bytes and
            // is given room for 401. The bound keeps a small stream from growing without limit.
            const std::int64_t expected = static_cast<std::int64_t>(layer->getTileCount()) * 4;
            unsigned char* inflated = nullptr;
            // One byte over the expected size is enough to tell a long stream.
            const std::int64_t inflatedLength =
                ZipUtils::inflateMemoryWithHint(decoded, decodedLength, &inflated, expected, expected + 1);
            std::free(decoded);
            if (!inflated || inflatedLength <= 0) {
                std::free(inflated);
                log("TMX: %s: layer \"%s\": the compressed data does not inflate; the layer keeps no tiles", mapName(),
                    layer->_name.c_str());
                return;
            }
            storeLayerBytes(layer, inflated, inflatedLength);
            std::free(inflated);
            return;
        }
        storeLayerBytes(layer, decoded, decodedLength);
        std::free(decoded);
    } else if (_dataEncoding & TMXLayerAttribCSV) {
        _storingCharacters = false;
        storeLayerCSV(layer);
        _currentString.clear();
    } else if (_dataEncoding & TMXLayerAttribNone) {
        // startTile has already stored the tiles of unencoded data; only its position is reset.
        _xmlTileIndex = 0;
    } else {
        _storingCharacters = false;
        _currentString.clear();
    }
}

void TMXMapInfo::dropHexagonalRotation(TMXLayerInfo* layer)
{
    if (!layer->_tiles)
        return;
    const bool hexagonal = _orientation == TMXOrientationHex;
    // The 120-degree flag is dropped on maps of all orientations, the 60-degree flag on hexagonal
    // ones only: elsewhere the same bit is the diagonal flip and has to stay.
    const std::uint32_t dropped = kTMXTileRotatedHexagonal120Flag | (hexagonal ? kTMXTileRotatedHexagonal60Flag : 0u);
    std::size_t turned60 = 0, turned120 = 0;
    const std::size_t cells = layer->getTileCount();
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint32_t gid = layer->_tiles[i];
        // Masking with dropped first keeps diagonal flips on other maps out of the count.
        turned60 += (gid & dropped & kTMXTileRotatedHexagonal60Flag) != 0;
        turned120 += (gid & kTMXTileRotatedHexagonal120Flag) != 0;
        layer->_tiles[i] = gid & ~dropped;
    }
    // Adds this layer's counts to the map's totals. Three layers with 3, 0 and 5 turned tiles come
    // to 8 tiles in 2 layers, since a layer without any adds no layer.
    for (const auto& [tiles, turns] : {std::pair{turned60, &_hexagonal60}, std::pair{turned120, &_hexagonal120}}) {
        turns->tiles += tiles;
        turns->layers += tiles != 0;
    }
}

// Logs one line per flag for the whole map instead of one per layer, and none for a flag that no
// tile carried.
void TMXMapInfo::reportHexagonalRotation() const
{
    const struct {
        const HexagonalTurns& turns;
        int degrees;
        std::uint32_t flag;
    } reports[] = {{_hexagonal60, 60, kTMXTileRotatedHexagonal60Flag},
                   {_hexagonal120, 120, kTMXTileRotatedHexagonal120Flag}};
    for (const auto& report : reports) {
        if (report.turns.tiles == 0)
            continue;
        log("TMX: %s: %zu tiles in %zu layer%s carry the hexagonal %d-degree rotation flag (0x%08X), which is not "
            "applied; they are drawn unrotated",
            mapName(), report.turns.tiles, report.turns.layers, report.turns.layers == 1 ? "" : "s", report.degrees,
            static_cast<unsigned>(report.flag));
    }
}

void TMXMapInfo::storeLayerBytes(TMXLayerInfo* layer, const unsigned char* bytes, std::int64_t length)
{
    const std::size_t cells = layer->getTileCount();
    // The length must match exactly: the loop below reads 4 bytes for each cell without further
    // tests.
    if (length != static_cast<std::int64_t>(cells) * 4) {
        log("TMX: %s: layer \"%s\": the data holds %lld bytes, %zu tiles of 4 bytes were expected; the layer "
            "keeps no tiles",
            mapName(), layer->_name.c_str(), static_cast<long long>(length), cells);
        return;
    }
    auto* tiles = new (std::nothrow) std::uint32_t[cells];
    if (!tiles)
        return;
    for (std::size_t i = 0; i < cells; ++i) {
        const unsigned char* p = bytes + i * 4;
        // The file stores the lowest byte first. Putting the number together byte by byte works on
        // a machine of either byte order and needs no alignment: 05 00 00 80 gives 0x80000005,
        // tile 5 with the highest flag bit set.
        tiles[i] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    layer->setTiles(tiles);
}

void TMXMapInfo::storeLayerCSV(TMXLayerInfo* layer)
{
    // Pieces between commas, line by line: a line of blanks only (the
    // file's indentation before the end tag) gives none, nor does the end of
    // a line right after its last comma; a piece of blanks reads as 0.
    const std::string& text = _currentString;
    std::vector<std::uint32_t> values;
    const std::size_t cells = layer->getTileCount();
    std::size_t lineBegin = 0;
    // For 4 cells, "1,2," on one line and "3,4" on the next give 1, 2, 3, 4: after the comma that
    // ends the first line nothing is left, so no extra 0 is added.
    while (lineBegin < text.size()) {
        std::size_t lineEnd = text.find('\n', lineBegin);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string line = text.substr(lineBegin, lineEnd - lineBegin);
        std::size_t pieceBegin = line.find_first_not_of(" \t\r") == std::string::npos ? line.size() : 0;
        while (pieceBegin < line.size()) {
            std::size_t comma = line.find(',', pieceBegin);
            if (comma == std::string::npos)
                comma = line.size();
            values.push_back(tmxUnsigned(line.substr(pieceBegin, comma - pieceBegin)));
            // One value too many is enough to know the data does not fit. Stopping here keeps the
            // list from growing with the text, and is why the log line can only say "more than".
            if (values.size() > cells)
                break;
            pieceBegin = comma + 1;
        }
        if (values.size() > cells)
            break;
        lineBegin = lineEnd + 1;
    }
    if (values.size() != cells) {
        log("TMX: %s: layer \"%s\": the csv data holds %s%zu tiles, %zu were expected; the layer keeps no tiles",
            mapName(), layer->_name.c_str(), values.size() > cells ? "more than " : "",
            values.size() > cells ? cells : values.size(), cells);
        return;
    }
    // The values are copied into an array made with new[], because the layer record takes it over
    // and frees it with delete[].
    auto* tiles = new (std::nothrow) std::uint32_t[cells];
    if (!tiles)
        return;
    std::copy(values.begin(), values.end(), tiles);
    layer->setTiles(tiles);
}

} // namespace e2d

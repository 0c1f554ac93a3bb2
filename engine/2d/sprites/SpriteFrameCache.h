#pragma once
// The process-wide registry of sprite frames by name. Reads sprite-sheet
// property lists in four layouts (format 0 to 3), makes one frame per entry
// on the sheet's texture, remembers which sheet files it read, resolves the
// aliases of format 3 and drops frames by sheet, by texture, by name or when
// nothing else holds them.
//
// Sheets are outside input: an entry of the wrong type, an unknown format,
// a texture name that would leave the sheet's folder, or a mesh whose
// indices point past its vertices is refused with a log line and skipped;
// the rest of the sheet still loads. Main thread only.

#include "2d/sprites/PolygonInfo.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "math/Rect.h"
#include "math/Size.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;
    bool init();

    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Not recorded as a loaded sheet.
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    void addSpriteFramesWithDictionary(ValueMap& dictionary, const std::string& texturePath);
    void addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromTexture(Texture2D* texture);

    // Null, without a log line, for a name that is neither a frame nor an alias.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    bool reloadTexture(const std::string& plist);

    // The text split at every single space, each piece through atoi.
    static std::vector<int> parseIntegerList(const std::string& text);

    std::size_t getSpriteFrameCount() const { return _spriteFrames.size(); }

protected:
    SpriteFrameCache() = default;

private:
    // The texture beside the sheet: "metadata"/"textureFileName" relative
    // to the sheet, else the sheet name with its extension replaced by
    // ".png". Empty when the named texture is refused.
    static std::string texturePathForSheet(const ValueMap& dict, const std::string& plist);
    // -1 (logged) when the sheet's format is not one of 0 to 3.
    static int sheetFormat(const ValueMap& dict, const std::string& origin);
    // A frame of the entry in the given format, or null (logged) when the
    // entry is malformed. Format 3 also writes the aliases.
    SpriteFrame* makeFrame(const std::string& name, const ValueMap& entry, int format, Texture2D* texture,
                           bool readPolygonAndAnchor, const Size& textureSize);
    // False (logged) when the lists do not make a valid mesh.
    static bool buildPolygonInfo(const std::string& name, const Size& textureSize, const Size& sourceSize,
                                 const std::vector<int>& vertices, const std::vector<int>& uvs,
                                 const std::vector<int>& triangles, PolygonInfo& out);
    void reloadFramesFromDictionary(ValueMap& dict, Texture2D* texture);
    void removeFramesListedIn(const ValueMap& dict);
    void eraseFrame(const std::string& name);

    std::unordered_map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;
    // The sheet being read, named in refusal lines.
    std::string _loadingSheet;
};

} // namespace e2d

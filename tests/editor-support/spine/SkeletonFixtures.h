#pragma once
// Writes skeleton JSON files, atlas texts and atlas page images for the
// skeleton tests, the fuzz corpus and the benchmark. Pages are made of solid
// cells on a transparent background so a drawn attachment is recognised by
// its colour.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2d::test::skeletons {

// One region of an atlas page, filled with one colour (0xRRGGBBAA). A
// rotated region covers h x w pixels of its page.
struct Cell {
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::uint32_t rgba = 0xFFFFFFFFu;
    bool rotate = false;
    // When not 0, the lower half of the image (before any rotation) has this
    // colour instead.
    std::uint32_t lowerRgba = 0;
};

// The atlas text of one page.
std::string atlasText(const std::string& pageName, int pageWidth, int pageHeight, const std::vector<Cell>& cells,
                      const std::string& filter = "Nearest,Nearest", const std::string& repeat = "none");
// RGBA pixels of that page (rows top first), then as a PNG file.
std::vector<std::uint8_t> pagePixels(int pageWidth, int pageHeight, const std::vector<Cell>& cells);
std::string pagePng(int pageWidth, int pageHeight, const std::vector<Cell>& cells);

// Builds a skeleton JSON document piece by piece. Numbers are written with
// enough digits to read back exactly.
class SkeletonJsonWriter {
public:
    SkeletonJsonWriter& bone(const std::string& name, const std::string& parent = "", float x = 0, float y = 0,
                             float rotation = 0, float length = 0);
    // Extra members of the last bone, as JSON text ("\"scaleX\": 2").
    SkeletonJsonWriter& boneExtra(const std::string& members);
    SkeletonJsonWriter& slot(const std::string& name, const std::string& bone, const std::string& attachment = "",
                             const std::string& blend = "normal", const std::string& color = "");
    SkeletonJsonWriter& region(const std::string& skin, const std::string& slot, const std::string& name, float width,
                               float height, float x = 0, float y = 0, float rotation = 0,
                               const std::string& path = "");
    // Any attachment, its members given as JSON text.
    SkeletonJsonWriter& attachment(const std::string& skin, const std::string& slot, const std::string& name,
                                   const std::string& members);
    SkeletonJsonWriter& event(const std::string& name, int intValue = 0, float floatValue = 0,
                              const std::string& stringValue = "");
    // The animation's members ("bones", "slots", …) as JSON text.
    SkeletonJsonWriter& animation(const std::string& name, const std::string& members);

    std::string str() const;

private:
    std::vector<std::string> _bones;
    std::vector<std::string> _slots;
    std::map<std::string, std::map<std::string, std::vector<std::pair<std::string, std::string>>>> _skins;
    std::vector<std::string> _events;
    std::vector<std::string> _animations;
};

// Keys of one timeline: "[{\"time\": 0, \"angle\": 0}, …]" from (time,
// members) pairs.
std::string keys(const std::vector<std::pair<float, std::string>>& timeAndMembers);

// A float as JSON text that reads back to the same float.
std::string num(float value);

// A skeleton of `bones` bones in a chain (each child 10 units along its
// parent), one region slot per bone on the 8 x 8 region "cell", and an
// animation "wave" of `seconds` that rotates and translates every bone.
std::string chainSkeleton(int bones, float seconds);
// A skeleton whose clipping polygon, a star of `corners` corners (tips 100
// and 50 from the root in turn), clips one mesh of the region "red": a 200
// x 200 square, then a speck outside the star listed `specks` times over.
// Its clipping work grows with corners x specks while the file stays small.
// The corners of a star of `corners` corners about the origin, tips 100 and
// 50 from it in turn (x, y pairs).
std::vector<double> starPolygon(int corners);
std::string clipHeavySkeleton(int corners, int specks);
// An atlas page "chain.png" of 16 x 16 with the region "cell".
std::string chainAtlas();

} // namespace e2d::test::skeletons

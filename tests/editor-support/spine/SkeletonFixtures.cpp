/*
 * Generates the inputs of a skeleton loader as strings in memory: atlas text, the page image that
 * goes with it, and skeleton JSON. The atlas text and the image are made separately from a list of
 * cells, so they agree only when both calls get the same cells and page size. The JSON writer
 * stores text fragments call by call and joins them at the end; names and member texts go in
 * unescaped and unchecked, which lets a caller spell broken files too. The chain and clipping
 * skeletons at the end are built on that writer.
 */
#include "editor-support/spine/SkeletonFixtures.h"

#include "fixtures/ImageFixtures.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace e2d::test::skeletons {

// Nine significant digits are enough to tell any two floats apart, so 0.1f becomes 0.100000001.
// The value has to be finite, as JSON has no spelling for infinity or NaN.
std::string num(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

std::string atlasText(const std::string& pageName, int pageWidth, int pageHeight, const std::vector<Cell>& cells,
                      const std::string& filter, const std::string& repeat)
{
    std::ostringstream out;
    // The empty line is what starts a new page in this atlas format.
    out << "\n" << pageName << "\n";
    out << "size: " << pageWidth << "," << pageHeight << "\n";
    out << "format: RGBA8888\n";
    out << "filter: " << filter << "\n";
    out << "repeat: " << repeat << "\n";
    for (const Cell& c : cells) {
        out << c.name << "\n";
        out << "  rotate: " << (c.rotate ? "true" : "false") << "\n";
        out << "  xy: " << c.x << ", " << c.y << "\n";
        // Width and height stay those of the upright image even when rotate is true; pagePixels
        // swaps them on the page in the same way.
        out << "  size: " << c.w << ", " << c.h << "\n";
        out << "  orig: " << c.w << ", " << c.h << "\n";
        out << "  offset: 0, 0\n";
        out << "  index: -1\n";
    }
    return out.str();
}

std::vector<std::uint8_t> pagePixels(int pageWidth, int pageHeight, const std::vector<Cell>& cells)
{
    // Starting from zeros leaves every pixel outside the cells fully transparent.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pageWidth * pageHeight * 4), 0);
    for (const Cell& c : cells) {
        // The loops walk the upright image, not the page, so the half chosen by the row below does
        // not depend on rotation. Where cells overlap, the later one wins.
        for (int iy = 0; iy < c.h; ++iy)
            for (int ix = 0; ix < c.w; ++ix) {
                // Rotated cells are stored a quarter turn counter-clockwise:
                // the image's top-left lands on the area's bottom-left.
                const int x = c.rotate ? c.x + iy : c.x + ix;
                // For a rotated 4 x 2 cell at (0, 0), image pixel (0, 0) lands on page (0, 3), (3,
                // 0) on (0, 0) and (0, 1) on (1, 3): an area 2 wide and 4 high.
                const int y = c.rotate ? c.y + (c.w - 1 - ix) : c.y + iy;
                // A cell may hang over the page edge. Without this check, an x too large would
                // spill into the next row and a y too large would write past the buffer.
                if (x < 0 || y < 0 || x >= pageWidth || y >= pageHeight)
                    continue;
                // With an odd height the middle row belongs to the lower half: for h = 5, rows 0
                // and 1 take rgba and rows 2 to 4 take lowerRgba.
                const std::uint32_t colour = c.lowerRgba && iy >= c.h / 2 ? c.lowerRgba : c.rgba;
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * pageWidth + x) * 4)];
                // Shifting gives the order R, G, B, A on any byte order: 0xFF0000FF becomes 255,
                // 0, 0, 255.
                p[0] = static_cast<std::uint8_t>(colour >> 24);
                p[1] = static_cast<std::uint8_t>(colour >> 16);
                p[2] = static_cast<std::uint8_t>(colour >> 8);
                p[3] = static_cast<std::uint8_t>(colour);
            }
    }
    return rgba;
}

std::string pagePng(int pageWidth, int pageHeight, const std::vector<Cell>& cells)
{
    fixtures::Pixels pixels;
    pixels.width = pageWidth;
    pixels.height = pageHeight;
    pixels.channels = 4;
    pixels.data = pagePixels(pageWidth, pageHeight, cells);
    const fixtures::Bytes bytes = fixtures::png(pixels);
    // Copying by range keeps the zero bytes that a PNG contains.
    return std::string(bytes.begin(), bytes.end());
}

SkeletonJsonWriter& SkeletonJsonWriter::bone(const std::string& name, const std::string& parent, float x, float y,
                                             float rotation, float length)
{
    // The fragment is stored without its braces so that boneExtra can still append to it; str()
    // adds them.
    std::ostringstream out;
    out << "\"name\": \"" << name << "\"";
    if (!parent.empty())
        out << ", \"parent\": \"" << parent << "\"";
    out << ", \"x\": " << num(x) << ", \"y\": " << num(y) << ", \"rotation\": " << num(rotation)
        << ", \"length\": " << num(length);
    _bones.push_back(out.str());
    return *this;
}

SkeletonJsonWriter& SkeletonJsonWriter::boneExtra(const std::string& members)
{
    // Does nothing before the first bone. The text must not be empty or begin with a comma, since
    // the separator is added here.
    if (!_bones.empty())
        _bones.back() += ", " + members;
    return *this;
}

SkeletonJsonWriter& SkeletonJsonWriter::slot(const std::string& name, const std::string& bone,
                                             const std::string& attachment, const std::string& blend,
                                             const std::string& color)
{
    std::ostringstream out;
    out << "{\"name\": \"" << name << "\", \"bone\": \"" << bone << "\"";
    if (!attachment.empty())
        out << ", \"attachment\": \"" << attachment << "\"";
    out << ", \"blend\": \"" << blend << "\"";
    if (!color.empty())
        out << ", \"color\": \"" << color << "\"";
    out << "}";
    // Slots are kept in call order, which is also the order in which the skeleton draws them.
    _slots.push_back(out.str());
    return *this;
}

SkeletonJsonWriter& SkeletonJsonWriter::region(const std::string& skin, const std::string& slot,
                                               const std::string& name, float width, float height, float x, float y,
                                               float rotation, const std::string& path)
{
    // No "type" is written, because an attachment without one is read as a region; without "path"
    // its own name picks the atlas region.
    std::ostringstream out;
    out << "\"width\": " << num(width) << ", \"height\": " << num(height) << ", \"x\": " << num(x)
        << ", \"y\": " << num(y) << ", \"rotation\": " << num(rotation);
    if (!path.empty())
        out << ", \"path\": \"" << path << "\"";
    return attachment(skin, slot, name, out.str());
}

SkeletonJsonWriter& SkeletonJsonWriter::attachment(const std::string& skin, const std::string& slot,
                                                   const std::string& name, const std::string& members)
{
    // Skin and slot entries appear on first use and are written sorted by name, while attachments
    // keep their call order. Adding a name twice writes the key twice.
    _skins[skin][slot].emplace_back(name, members);
    return *this;
}

SkeletonJsonWriter& SkeletonJsonWriter::event(const std::string& name, int intValue, float floatValue,
                                              const std::string& stringValue)
{
    std::ostringstream out;
    out << "\"" << name << "\": {\"int\": " << intValue << ", \"float\": " << num(floatValue) << ", \"string\": \""
        << stringValue << "\"}";
    _events.push_back(out.str());
    return *this;
}

SkeletonJsonWriter& SkeletonJsonWriter::animation(const std::string& name, const std::string& members)
{
    _animations.push_back("\"" + name + "\": {" + members + "}");
    return *this;
}

std::string SkeletonJsonWriter::str() const
{
    // An empty list joins to an empty string, so a section nobody filled is still valid JSON.
    auto join = [](const std::vector<std::string>& parts) {
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i)
            out += (i ? ",\n  " : "") + parts[i];
        return out;
    };
    // The braces go on copies, so the stored bones stay open and more can be added after a call to
    // str().
    std::vector<std::string> bones;
    for (const std::string& b : _bones)
        bones.push_back("{" + b + "}");
    std::vector<std::string> skins;
    for (const auto& skin : _skins) {
        std::vector<std::string> slots;
        for (const auto& slot : skin.second) {
            std::vector<std::string> attachments;
            for (const auto& a : slot.second)
                attachments.push_back("\"" + a.first + "\": {" + a.second + "}");
            slots.push_back("\"" + slot.first + "\": {" + join(attachments) + "}");
        }
        skins.push_back("\"" + skin.first + "\": {" + join(slots) + "}");
    }
    std::string out = "{\n \"skeleton\": {\"width\": 100, \"height\": 100},\n";
    out += " \"bones\": [\n  " + join(bones) + "\n ],\n";
    out += " \"slots\": [\n  " + join(_slots) + "\n ],\n";
    out += " \"skins\": {\n  " + join(skins) + "\n },\n";
    out += " \"events\": {\n  " + join(_events) + "\n },\n";
    out += " \"animations\": {\n  " + join(_animations) + "\n }\n}\n";
    return out;
}

std::string keys(const std::vector<std::pair<float, std::string>>& timeAndMembers)
{
    // Keys are written in the order given, without sorting by time. A pair with empty members
    // gives a key of time alone, such as {"time": 1}.
    std::string out = "[";
    for (std::size_t i = 0; i < timeAndMembers.size(); ++i) {
        out += i ? ", " : "";
        out += "{\"time\": " + num(timeAndMembers[i].first);
        if (!timeAndMembers[i].second.empty())
            out += ", " + timeAndMembers[i].second;
        out += "}";
    }
    return out + "]";
}

std::string chainSkeleton(int bones, float seconds)
{
    SkeletonJsonWriter writer;
    std::string boneTimelines;
    for (int i = 0; i < bones; ++i) {
        const std::string name = "b" + std::to_string(i);
        // Each bone names the one before it, so parents precede their children in the file. Only
        // b0 has no parent and sits at x 0.
        writer.bone(name, i ? "b" + std::to_string(i - 1) : "", i ? 10.0f : 0.0f, 0, 0, 10);
        writer.slot("s" + std::to_string(i), name, "cell");
        writer.region("default", "s" + std::to_string(i), "cell", 8, 8);
        // The angle returns to 0 at the end but the translation stops at (2, 1). Since children
        // inherit rotation, halfway through bone b2 has turned 60 degrees in all.
        boneTimelines += std::string(i ? ", " : "") + "\"" + name + "\": {\"rotate\": " +
                         keys({{0.0f, "\"angle\": 0"}, {seconds / 2, "\"angle\": 20"}, {seconds, "\"angle\": 0"}}) +
                         ", \"translate\": " + keys({{0.0f, "\"x\": 0, \"y\": 0"}, {seconds, "\"x\": 2, \"y\": 1"}}) +
                         "}";
    }
    writer.animation("wave", "\"bones\": {" + boneTimelines + "}");
    return writer.str();
}

std::vector<double> starPolygon(int corners)
{
    std::vector<double> polygon;
    for (int i = 0; i < corners; ++i) {
        // Even corners lie at 100 and odd ones at 50: four corners give (100, 0), (0, 50), (-100,
        // 0), (0, -50). An odd count leaves two long tips side by side, the last and the first.
        const double angle = 2.0 * 3.14159265358979 * i / corners, radius = i % 2 ? 50.0 : 100.0;
        polygon.push_back(radius * std::cos(angle));
        polygon.push_back(radius * std::sin(angle));
    }
    return polygon;
}

std::string clipHeavySkeleton(int corners, int specks)
{
    // Two decimals are plenty for tips 50 units apart and keep the file short.
    auto coordinate = [](double value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", value);
        return std::string(text);
    };
    std::string polygon;
    for (const double value : starPolygon(corners))
        polygon += (polygon.empty() ? "" : ",") + coordinate(value);
    // Vertices 0 to 3 form the square in two triangles, and 4 to 6 the speck. Each repeat costs
    // only six characters but adds a whole triangle to clip.
    std::string triangles = "0,1,2,2,3,0";
    for (int i = 0; i < specks; ++i)
        triangles += ",4,5,6";
    SkeletonJsonWriter writer;
    // The clip slot must come before the body, because clipping starts at its own slot and runs
    // through the slot named by "end".
    writer.bone("root").slot("clip", "root", "star").slot("body", "root", "square");
    writer.attachment("default", "clip", "star",
                      "\"type\": \"clipping\", \"end\": \"body\", \"vertexCount\": " + std::to_string(corners) +
                          ", \"vertices\": [" + polygon + "]");
    // Seven vertices need seven uv pairs; the speck's are all 0,0. Its corners lie more than 130
    // from the origin, beyond the star's longest tips.
    writer.attachment("default", "body", "square",
                      "\"type\": \"mesh\", \"path\": \"red\", \"uvs\": [0,1, 0,0, 1,0, 1,1, 0,0, 0,0, 0,0], "
                      "\"triangles\": [" +
                          triangles +
                          "], \"vertices\": [-100,-100, -100,100, 100,100, 100,-100, 96,-99, 99,-99, 99,-96], "
                          "\"hull\": 4");
    return writer.str();
}

std::string chainAtlas()
{
    // The name and the 8 x 8 size match the regions of chainSkeleton, which give no path and so
    // look up "cell".
    return atlasText("chain.png", 16, 16, {{"cell", 0, 0, 8, 8, 0xFFFFFFFFu, false}});
}

} // namespace e2d::test::skeletons

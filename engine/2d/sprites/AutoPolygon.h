#pragma once
// Builds a PolygonInfo that covers only the opaque part of an image: the
// outline of the pixels whose alpha exceeds a threshold is traced (marching
// squares from the first opaque pixel, so one outline: the first island
// found, holes included in its area), simplified, grown outward by epsilon,
// clipped to the rectangle, triangulated and given texture coordinates.
//
// Positions are in points relative to the rectangle's bottom-left corner;
// the rectangle is in points (zero for the whole image). An image that does
// not load as 4 bytes per pixel, one without any pixel above the threshold,
// and outlines that cannot be built are refused with a log line and give a
// PolygonInfo without triangles. One AutoPolygon decodes its image once;
// runs on the calling thread (reads the Director's content scale factor).

#include "2d/sprites/PolygonInfo.h"
#include "math/Rect.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

class Image;

class AutoPolygon {
public:
    // Defaults of the script binding.
    static constexpr float kDefaultEpsilon = 2.0f;
    static constexpr float kDefaultThreshold = 0.05f;
    // The most vertices a mesh with 16-bit indices can address.
    static constexpr int kMaxVertices = 65535;

    explicit AutoPolygon(const std::string& filename);
    ~AutoPolygon();
    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect::ZERO,
                                       float epsilon = kDefaultEpsilon, float threshold = kDefaultThreshold);
    PolygonInfo buildPolygon(const Rect& rect = Rect::ZERO, float epsilon = kDefaultEpsilon,
                             float threshold = kDefaultThreshold);

    // The steps of buildPolygon, in pixels of the image except where noted.
    Rect pixelRect(const Rect& rect) const;
    // One row below the first opaque pixel, scanning rows top to bottom;
    // false when there is none.
    bool findFirstOpaquePixel(const Rect& rect, float threshold, Vec2* start) const;
    // Outline points in points, y up, relative to the rectangle.
    std::vector<Vec2> traceOutline(const Rect& rect, const Vec2& start, float threshold) const;
    std::vector<Vec2> reducePoints(const std::vector<Vec2>& points, const Rect& rect, float epsilon) const;
    std::vector<Vec2> expandPoints(const std::vector<Vec2>& points, const Rect& rect, float epsilon) const;
    // A mesh of white vertices without texture coordinates; empty (no
    // arrays) on failure.
    TrianglesCommand::Triangles triangulatePoints(const std::vector<Vec2>& points) const;
    void computeTexCoords(const Rect& rect, V3F_C4B_T2F* verts, int count) const;

    static std::vector<Vec2> simplifyPolyline(const std::vector<Vec2>& points, float epsilon);

    bool isLoaded() const { return _data != nullptr; }
    unsigned getWidth() const { return _width; }
    unsigned getHeight() const { return _height; }

private:
    std::uint8_t alphaAt(std::int64_t x, std::int64_t y) const;
    unsigned squareValue(std::int64_t x, std::int64_t y, const Rect& rect, float threshold) const;

    Image* _image = nullptr; // owned (one reference)
    const std::uint8_t* _data = nullptr;
    std::string _filename;
    unsigned _width = 0;
    unsigned _height = 0;
    float _scaleFactor = 1.0f;
};

} // namespace e2d

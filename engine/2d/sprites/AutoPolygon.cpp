/*
 * Turns the opaque area of an image into a textured triangle mesh. The constructor decodes the
 * file and sets _data only when the pixels have the layout alphaAt reads; buildPolygon then
 * traces, reduces, expands, triangulates and adds texture coordinates, each step fed by the one
 * before. The pixel rectangle and _scaleFactor must stay the same along that chain, since tracing
 * divides by the scale and computeTexCoords multiplies by it again. A step that fails hands on an
 * empty result, which the later steps refuse too, so one failure can log several lines.
 */
#include "2d/sprites/AutoPolygon.h"

#include "2d/core/Director.h"
#include "2d/sprites/PolygonTriangulator.h"
#include "base/Log.h"
#include "renderer/images/Image.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace e2d {

namespace {

// Clipper works on integers: coordinates are scaled by this and truncated.
constexpr double kClipperPrecision = 10.0;

// Without a Director the scale is 1, so points and pixels are then the same.
float autoPolygonContentScale()
{
    return Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
}

// Distance from p to the endless line through first and last, not to the segment between them. The
// vertical case must come first, as the slope would divide by zero. For the line (0, 0) to (4, 4)
// and p = (0, 2) the slope is 1 and the intercept 0, giving 2 / sqrt(2), about 1.41.
float autoPolygonDistance(const Vec2& p, const Vec2& first, const Vec2& last)
{
    if (first.x == last.x)
        return std::fabs(p.x - last.x);
    if (first.y == last.y)
        return std::fabs(p.y - last.y);
    const float slope = (last.y - first.y) / (last.x - first.x);
    const float intercept = first.y - slope * first.x;
    return std::fabs(slope * p.x - p.y + intercept) / std::sqrt(slope * slope + 1.0f);
}

// The first node of a tree that is not a hole, following GetNext.
const ClipperLib::PolyNode* autoPolygonOuterNode(const ClipperLib::PolyTree& tree)
{
    const ClipperLib::PolyNode* node = tree.GetFirst();
    while (node && node->IsHole())
        node = node->GetNext();
    return node;
}

} // namespace

// A refused image leaves _data null and the size zero; buildPolygon and isLoaded go by _data
// alone, so it is set only after every check has passed.
AutoPolygon::AutoPolygon(const std::string& filename) : _filename(filename), _scaleFactor(autoPolygonContentScale())
{
    _image = new (std::nothrow) Image();
    if (!_image)
        return;
    if (!_image->initWithImageFile(filename)) {
        log("AUTOPOLYGON: cannot load the image %s", filename.c_str());
        return;
    }
    // alphaAt does no bounds check of its own, so the buffer must hold width * height * 4 bytes.
    // The product is formed in 64 bits, where large sizes do not overflow an int.
    if (_image->getWidth() <= 0 || _image->getHeight() <= 0 || _image->getBitPerPixel() != 32 ||
        _image->getDataLen() < static_cast<std::int64_t>(_image->getWidth()) * _image->getHeight() * 4) {
        log("AUTOPOLYGON: %s refused: only images of 4 bytes per pixel (RGBA) are traced", filename.c_str());
        return;
    }
    // Points into the buffer of _image, so it is valid only while this object holds its reference.
    _data = _image->getData();
    _width = static_cast<unsigned>(_image->getWidth());
    _height = static_cast<unsigned>(_image->getHeight());
}

AutoPolygon::~AutoPolygon()
{
    if (_image)
        _image->release();
}

// Decodes the file on each call; to cut several rectangles from one image, keep an AutoPolygon and
// call buildPolygon on it.
PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect, float epsilon, float threshold)
{
    AutoPolygon polygon(filename);
    return polygon.buildPolygon(rect, epsilon, threshold);
}

// Every early return still carries the file name, and from the rectangle check on also the
// rectangle, in pixels. Callers recognise a failure by the missing triangles.
PolygonInfo AutoPolygon::buildPolygon(const Rect& rect, float epsilon, float threshold)
{
    PolygonInfo info;
    info.setFilename(_filename);
    if (!_data) {
        log("AUTOPOLYGON: no polygon for %s: the image did not load", _filename.c_str());
        return info;
    }
    const Rect pixels = pixelRect(rect);
    info.setRect(pixels);
    if (pixels.size.width < 1.0f || pixels.size.height < 1.0f) {
        log("AUTOPOLYGON: no polygon for %s: the rectangle lies outside the image", _filename.c_str());
        return info;
    }
    Vec2 start;
    if (!findFirstOpaquePixel(pixels, threshold, &start)) {
        log("AUTOPOLYGON: no polygon for %s: no pixel has an alpha above %f", _filename.c_str(), threshold);
        return info;
    }
    const std::vector<Vec2> outline = traceOutline(pixels, start, threshold);
    const std::vector<Vec2> reduced = reducePoints(outline, pixels, epsilon);
    const std::vector<Vec2> expanded = expandPoints(reduced, pixels, epsilon);
    TrianglesCommand::Triangles triangles = triangulatePoints(expanded);
    if (triangles.vertCount == 0)
        return info;
    // Texture coordinates are written while the vertex array is still held here; adoptTriangles
    // then hands both arrays to info, which frees them.
    computeTexCoords(pixels, triangles.verts, triangles.vertCount);
    info.adoptTriangles(triangles.verts, triangles.vertCount, triangles.indices, triangles.indexCount);
    return info;
}

// Converts points to pixels, rounds the edges down and clips them to the image. With a scale of 2,
// an x of 10.25 and a width of 20 give the edges 20.5 and 60.5, so columns 20 to 59 are covered. A
// rectangle outside the image ends with a zero width or height, never a negative one.
Rect AutoPolygon::pixelRect(const Rect& rect) const
{
    Rect r(0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height));
    if (!rect.equals(Rect::ZERO)) {
        r = Rect(rect.origin.x * _scaleFactor, rect.origin.y * _scaleFactor, rect.size.width * _scaleFactor,
                 rect.size.height * _scaleFactor);
    }
    // Only whole pixels inside the image are read.
    const float left = std::max(0.0f, std::floor(r.origin.x));
    const float top = std::max(0.0f, std::floor(r.origin.y));
    const float right = std::min(static_cast<float>(_width), std::floor(r.origin.x + r.size.width));
    const float bottom = std::min(static_cast<float>(_height), std::floor(r.origin.y + r.size.height));
    return Rect(left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top));
}

std::uint8_t AutoPolygon::alphaAt(std::int64_t x, std::int64_t y) const
{
    return _data[(static_cast<std::size_t>(y) * _width + static_cast<std::size_t>(x)) * 4 + 3];
}

// The result is the lower left corner of the pixel found: pixel (3, 3) gives (3, 4). The scan
// order guarantees that the pixel to its left within the rectangle is not opaque, so the corner
// lies on an outline.
bool AutoPolygon::findFirstOpaquePixel(const Rect& rect, float threshold, Vec2* start) const
{
    const auto x0 = static_cast<std::int64_t>(rect.origin.x), y0 = static_cast<std::int64_t>(rect.origin.y);
    const auto x1 = x0 + static_cast<std::int64_t>(rect.size.width);
    const auto y1 = y0 + static_cast<std::int64_t>(rect.size.height);
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            if (static_cast<float>(alphaAt(x, y)) > threshold) {
                *start = Vec2(static_cast<float>(x), static_cast<float>(y + 1));
                return true;
            }
    return false;
}

// Describes the corner (x, y) by the four pixels that meet there, one bit each: 1 above left, 2
// above right, 4 below left, 8 below right. If both pixels on the left are opaque and both on the
// right are not, the value is 1 + 4 = 5, a vertical edge.
unsigned AutoPolygon::squareValue(std::int64_t x, std::int64_t y, const Rect& rect, float threshold) const
{
    // The usable area leaves out the rectangle's last column and row.
    const auto left = static_cast<std::int64_t>(rect.origin.x), top = static_cast<std::int64_t>(rect.origin.y);
    const auto right = left + static_cast<std::int64_t>(rect.size.width) - 2;
    const auto bottom = top + static_cast<std::int64_t>(rect.size.height) - 2;
    // The range tests must stay in front of alphaAt, because corners on the border have neighbours
    // outside the rectangle. Those count as transparent, which lets the outline close along the
    // border.
    auto opaque = [&](std::int64_t px, std::int64_t py) {
        return px >= left && px <= right && py >= top && py <= bottom &&
               static_cast<float>(alphaAt(px, py)) > threshold;
    };
    unsigned value = 0;
    if (opaque(x - 1, y - 1))
        value += 1;
    if (opaque(x, y - 1))
        value += 2;
    if (opaque(x - 1, y))
        value += 4;
    if (opaque(x, y))
        value += 8;
    return value;
}

// Walks from corner to corner with the opaque pixels on the left of the direction of travel until
// it is back at the start. A lone opaque pixel (3, 3) starts at (3, 4): value 2 steps right, 1 up,
// 4 left and 8 down. In a rectangle 10 high at the origin, with scale 1, the points are (4, 6),
// (4, 7), (3, 7) and (3, 6). The start corner is therefore the last point, not the first.
std::vector<Vec2> AutoPolygon::traceOutline(const Rect& rect, const Vec2& start, float threshold) const
{
    std::vector<Vec2> points;
    const auto startX = static_cast<std::int64_t>(start.x), startY = static_cast<std::int64_t>(start.y);
    std::int64_t x = startX, y = startY;
    // A previous step of zero differs from any real step, so the first pass always pushes a point
    // and points.back() is never called on an empty list.
    int stepX = 0, stepY = 0, previousX = 0, previousY = 0;
    // Saddle positions already passed once, as x + y * width.
    std::vector<std::int64_t> case9s, case6s;
    // Each edge between pixels is walked at most once per direction.
    const std::int64_t maxSteps =
        4 * (static_cast<std::int64_t>(rect.size.width) + 2) * (static_cast<std::int64_t>(rect.size.height) + 2);
    std::int64_t steps = 0;
    do {
        const unsigned value = squareValue(x, y, rect, threshold);
        // Corners on the walk have an x below _width, so no two of them share a key.
        const std::int64_t key = x + y * static_cast<std::int64_t>(_width);
        switch (value) {
        case 1:
        case 5:
        case 13:
            stepX = 0, stepY = -1;
            break;
        case 8:
        case 10:
        case 11:
            stepX = 0, stepY = 1;
            break;
        case 4:
        case 12:
        case 14:
            stepX = -1, stepY = 0;
            break;
        case 2:
        case 3:
        case 7:
            stepX = 1, stepY = 0;
            break;
        // Two opaque pixels touch only diagonally here, and two exits are possible, both with an
        // opaque pixel on the left. The first visit takes one and records the corner; the second
        // takes the other and clears the record. Case 6 works the same way for the other diagonal.
        case 9: {
            auto found = std::find(case9s.begin(), case9s.end(), key);
            if (found != case9s.end()) {
                case9s.erase(found);
                stepX = 0, stepY = 1;
            } else {
                case9s.push_back(key);
                stepX = 0, stepY = -1;
            }
            break;
        }
        case 6: {
            auto found = std::find(case6s.begin(), case6s.end(), key);
            if (found != case6s.end()) {
                case6s.erase(found);
                stepX = -1, stepY = 0;
            } else {
                case6s.push_back(key);
                stepX = 1, stepY = 0;
            }
            break;
        }
        default: // 0 and 15 keep the previous step
            break;
        }
        // Only possible on the first pass, when the start corner has the value 0 or 15 and there
        // is no previous step to keep. Without this check the walk would stand still and count as
        // closed.
        if (stepX == 0 && stepY == 0) {
            log("AUTOPOLYGON: cannot trace %s: the outline does not start at an edge", _filename.c_str());
            return {};
        }
        x += stepX;
        y += stepY;
        const Vec2 point(static_cast<float>(x - static_cast<std::int64_t>(rect.origin.x)) / _scaleFactor,
                         static_cast<float>(static_cast<std::int64_t>(rect.origin.y + rect.size.height) - y) /
                             _scaleFactor);
        // Straight runs collapse to their ends.
        if (stepX == previousX && stepY == previousY)
            points.back() = point;
        else
            points.push_back(point);
        previousX = stepX;
        previousY = stepY;
        if (++steps > maxSteps) {
            log("AUTOPOLYGON: cannot trace %s: the outline does not close", _filename.c_str());
            return {};
        }
    } while (x != startX || y != startY);
    return points;
}

// Keeps both end points whatever epsilon is, and marks the others by index so that the result
// stays in input order. With epsilon 1, the points (0, 0), (1, 1), (2, 3), (3, 1), (4, 0) split at
// (2, 3), which is 3 from the chord. The points (1, 1) and (3, 1) are then about 0.28 from their
// new chords and are dropped.
std::vector<Vec2> AutoPolygon::simplifyPolyline(const std::vector<Vec2>& points, float epsilon)
{
    const std::size_t n = points.size();
    if (n < 3)
        return points;
    // Iterative form of the recursive split: a point is kept when it lies
    // farther than epsilon from the chord of the range it splits.
    std::vector<bool> keep(n, false);
    keep[0] = keep[n - 1] = true;
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, n - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        // Neighbours have nothing between them. Each split yields two shorter ranges, so the loop
        // ends.
        if (last - first < 2)
            continue;
        float farthest = 0.0f;
        std::size_t split = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const float d = autoPolygonDistance(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                split = i;
            }
        }
        if (split != first && farthest > epsilon) {
            keep[split] = true;
            ranges.emplace_back(first, split);
            ranges.emplace_back(split, last);
        }
    }
    std::vector<Vec2> result;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            result.push_back(points[i]);
    return result;
}

// Outlines of 3 to 8 points are already small and pass through unchanged, though with a log line.
std::vector<Vec2> AutoPolygon::reducePoints(const std::vector<Vec2>& points, const Rect& rect, float epsilon) const
{
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot reduce points for %s that has less than 3 points in input, e: %f", _filename.c_str(),
            epsilon);
        return {};
    }
    if (points.size() < 9) {
        log("AUTOPOLYGON: cannot reduce points for %s e: %f", _filename.c_str(), epsilon);
        return points;
    }
    // Epsilon is in points, so the pixel sides are divided by the scale. A 64 x 32 rectangle at
    // scale 2 allows at most 32 / 2 / 2 = 8. std::clamp needs this limit to be at least 0, which
    // the size check in buildPolygon ensures.
    const float maxEpsilon = std::min(rect.size.width, rect.size.height) / _scaleFactor / 2.0f;
    const float e = std::clamp(epsilon, 0.0f, maxEpsilon);
    std::vector<Vec2> result = simplifyPolyline(points, e);
    if (result.size() >= 2) {
        const Vec2& first = result.front();
        const Vec2& last = result.back();
        // The outline is a closed loop, so its first and last points are neighbours, yet
        // simplifyPolyline keeps both. When the walk began downward they share an x, and a short
        // gap between them is closed: with e = 4, first (3, 5) and last (3, 6) are 1 apart, below
        // 2, and merge into (3, 6).
        if (last.y > first.y && last.distance(first) < e * 0.5f) {
            result.front().y = last.y;
            result.pop_back();
        }
    }
    return result;
}

// Grows the outline so that the mesh covers what simplification cut off, then clips it to the
// rectangle so that no texture outside it is shown. The epsilon here is the caller's own, not the
// limited one of reducePoints.
std::vector<Vec2> AutoPolygon::expandPoints(const std::vector<Vec2>& points, const Rect& rect, float epsilon) const
{
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot expand points for %s with less than 3 points, e: %f", _filename.c_str(), epsilon);
        return {};
    }
    try {
        ClipperLib::Path subject;
        subject.reserve(points.size());
        // A coordinate of 12.34 becomes 123 and comes back as 12.3, so positions end up in steps
        // of a tenth of a point.
        for (const Vec2& p : points)
            subject.emplace_back(static_cast<ClipperLib::cInt>(p.x * kClipperPrecision),
                                 static_cast<ClipperLib::cInt>(p.y * kClipperPrecision));
        // The miter limit of 2 keeps sharp corners from growing into long spikes.
        ClipperLib::ClipperOffset offset(2.0, 0.25);
        offset.AddPath(subject, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::PolyTree grown;
        // The distance needs the same scaling as the points: an epsilon of 2 is 20 Clipper units.
        offset.Execute(grown, epsilon * kClipperPrecision);
        const ClipperLib::PolyNode* outer = autoPolygonOuterNode(grown);
        if (!outer) {
            log("AUTOPOLYGON: Clipper failed to expand the points");
            return points;
        }

        // Outline points are relative to the rectangle, so the clip area starts at 0, 0 and needs
        // only the size in points.
        const auto w = static_cast<ClipperLib::cInt>(rect.size.width / _scaleFactor * kClipperPrecision);
        const auto h = static_cast<ClipperLib::cInt>(rect.size.height / _scaleFactor * kClipperPrecision);
        const ClipperLib::Path bounds{{0, 0}, {w, 0}, {w, h}, {0, h}};
        ClipperLib::Clipper clipper;
        // Asks Clipper for outlines that do not touch themselves, since triangulatePoints refuses
        // any that are not simple polygons.
        clipper.StrictlySimple(true);
        clipper.AddPath(outer->Contour, ClipperLib::ptSubject, true);
        clipper.AddPath(bounds, ClipperLib::ptClip, true);
        ClipperLib::PolyTree clipped;
        clipper.Execute(ClipperLib::ctIntersection, clipped, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        // If clipping cuts the shape into several pieces, only this first one goes into the mesh.
        const ClipperLib::PolyNode* inside = autoPolygonOuterNode(clipped);
        if (!inside) {
            log("AUTOPOLYGON: no polygon for %s: nothing is left inside the rectangle", _filename.c_str());
            return {};
        }
        std::vector<Vec2> result;
        result.reserve(inside->Contour.size());
        for (const ClipperLib::IntPoint& p : inside->Contour)
            result.emplace_back(static_cast<float>(p.X / kClipperPrecision),
                                static_cast<float>(p.Y / kClipperPrecision));
        return result;
    } catch (const std::exception& error) {
        log("AUTOPOLYGON: Clipper refused the outline of %s: %s", _filename.c_str(), error.what());
        return {};
    }
}

// Builds the mesh in vectors first and allocates the final arrays only once the sizes are known,
// so the earlier failures have nothing to free. The caller owns the arrays returned.
TrianglesCommand::Triangles AutoPolygon::triangulatePoints(const std::vector<Vec2>& points) const
{
    TrianglesCommand::Triangles empty;
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _filename.c_str());
        return empty;
    }
    std::vector<unsigned> corners;
    if (!PolygonTriangulator::triangulate(points, corners)) {
        log("AUTOPOLYGON: cannot triangulate %s: the outline is not a simple polygon", _filename.c_str());
        return empty;
    }
    // Corners at exactly the same position share one vertex.
    std::vector<V3F_C4B_T2F> verts;
    std::vector<unsigned short> indices;
    indices.reserve(corners.size());
    for (unsigned corner : corners) {
        const Vec3 position(points[corner].x, points[corner].y, 0.0f);
        std::size_t found = 0;
        // A linear search, so the cost grows with corners times vertices. A quad cut into two
        // triangles has 6 corners but ends with 4 vertices and 6 indices.
        while (found < verts.size() && !(verts[found].vertices == position))
            ++found;
        if (found == verts.size()) {
            // Checked before adding, so the highest index is 65534 and the cast to unsigned short
            // below loses nothing.
            if (verts.size() >= static_cast<std::size_t>(kMaxVertices)) {
                log("AUTOPOLYGON: cannot triangulate %s: more than %d vertices", _filename.c_str(), kMaxVertices);
                return empty;
            }
            V3F_C4B_T2F vertex;
            vertex.vertices = position;
            vertex.colors = Color4B(255, 255, 255, 255);
            vertex.texCoords = Tex2F(0.0f, 0.0f);
            verts.push_back(vertex);
        }
        indices.push_back(static_cast<unsigned short>(found));
    }
    // Allocated with new[] because PolygonInfo frees adopted arrays with delete[].
    auto* vertArray = new (std::nothrow) V3F_C4B_T2F[verts.size()];
    auto* indexArray = new (std::nothrow) unsigned short[indices.size()];
    if (!vertArray || !indexArray) {
        delete[] vertArray;
        delete[] indexArray;
        log("AUTOPOLYGON: out of memory for the mesh of %s", _filename.c_str());
        return empty;
    }
    std::copy(verts.begin(), verts.end(), vertArray);
    std::copy(indices.begin(), indices.end(), indexArray);
    TrianglesCommand::Triangles triangles;
    triangles.verts = vertArray;
    triangles.vertCount = static_cast<int>(verts.size());
    triangles.indices = indexArray;
    triangles.indexCount = static_cast<int>(indices.size());
    return triangles;
}

// Undoes the conversion of traceOutline: back to pixels, y downward, then divided by the size of
// the whole image. For a 100 x 100 image, the rectangle (20, 10, 40, 30), scale 2 and the vertex
// (5, 10), u is (10 + 20) / 100 = 0.3 and v is (10 + 30 - 20) / 100 = 0.2.
void AutoPolygon::computeTexCoords(const Rect& rect, V3F_C4B_T2F* verts, int count) const
{
    if (_width == 0 || _height == 0)
        return;
    for (int i = 0; i < count; ++i) {
        const Vec3& p = verts[i].vertices;
        verts[i].texCoords.u = (p.x * _scaleFactor + rect.origin.x) / static_cast<float>(_width);
        verts[i].texCoords.v = (rect.origin.y + rect.size.height - p.y * _scaleFactor) / static_cast<float>(_height);
    }
}

} // namespace e2d

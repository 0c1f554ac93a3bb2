/*
 * Cuts a clipping polygon into counter-clockwise triangles, then intersects drawn triangles with
 * each of them. Starting a clip computes the world polygon and fills the piece list; the draw then
 * passes its triangles through clipTriangles for each slot until clipEnd meets the end slot. One
 * step budget is shared by the cutting and the clipping, and it carries over from clip to clip
 * until setWorkBudget is called. Once it runs out, the cut mark makes every later clipTriangles
 * call return empty output.
 */
#include "editor-support/spine/runtime/attachments/SkeletonClipping.h"

#include "editor-support/spine/runtime/attachments/ClippingAttachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/pose/Slot.h"

#include <algorithm>
#include <cstddef>

namespace spine {

namespace {

// Twice the signed area of a, b, c: positive when c lies left of the line from a to b. For (0, 0),
// (1, 0), (0, 1) it is 1.
float cross(float ax, float ay, float bx, float by, float cx, float cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Expects a counter-clockwise triangle; a point on its border counts as inside.
bool insideTriangle(const float* t, float x, float y)
{
    return cross(t[0], t[1], t[2], t[3], x, y) >= 0.0f && cross(t[2], t[3], t[4], t[5], x, y) >= 0.0f &&
           cross(t[4], t[5], t[0], t[1], x, y) >= 0.0f;
}

// A clipped corner: position and texture coordinates.
struct Corner {
    float x, y, u, v;
};

} // namespace

void SkeletonClipping::setWorkBudget(std::size_t steps)
{
    _budget = steps;
    _workDone = 0;
    _cut = false;
}

bool SkeletonClipping::step(std::size_t steps)
{
    // The work done never exceeds the budget, so this unsigned subtraction cannot wrap; adding the
    // steps first and comparing could overflow.
    if (_budget - _workDone < steps) {
        _workDone = _budget;
        _cut = true;
        return false;
    }
    _workDone += steps;
    return true;
}

void SkeletonClipping::addPiece(const float* corners)
{
    Piece piece;
    std::copy(corners, corners + 6, piece.xy);
    piece.minX = std::min({corners[0], corners[2], corners[4]});
    piece.maxX = std::max({corners[0], corners[2], corners[4]});
    // The box lets clipTriangles skip a distant piece for one step instead of a full clip.
    piece.minY = std::min({corners[1], corners[3], corners[5]});
    piece.maxY = std::max({corners[1], corners[3], corners[5]});
    _pieces.push_back(piece);
}

void SkeletonClipping::end()
{
    // The budget, the work count and the cut mark stay as they are: they belong to the whole draw,
    // not to one clip.
    _pieces.clear();
    _clipping = false;
    _startSlot = nullptr;
    _endSlot = -1;
}

bool SkeletonClipping::clipStart(const Slot& slot, const ClippingAttachment& clip)
{
    std::vector<float> polygon(static_cast<std::size_t>(clip.worldVerticesLength));
    clip.computeWorldVertices(slot, polygon.data());
    if (!begin(polygon))
        return false;
    // Set after begin, which calls end and would clear both fields.
    _startSlot = &slot;
    _endSlot = clip.endSlot;
    return true;
}

void SkeletonClipping::clipEnd(const Slot& slot)
{
    // The start slot is excluded so that a clip naming its own slot as its end does not stop at
    // once but runs to the end of the draw order.
    if (_clipping && &slot != _startSlot && slot.data.index == _endSlot)
        end();
}

bool SkeletonClipping::begin(const std::vector<float>& polygon)
{
    end();
    const std::size_t n = polygon.size() / 2;
    if (n < 3)
        return false;
    // Counter-clockwise order.
    float area = 0.0f;
    // Twice the signed area, positive for counter-clockwise order; the unit square gives 2. A
    // negative sum reverses the index list below, so the later tests can assume one winding.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        area += polygon[2 * j] * polygon[2 * i + 1] - polygon[2 * i] * polygon[2 * j + 1];
    std::vector<std::size_t> remaining(n);
    for (std::size_t i = 0; i < n; ++i)
        remaining[i] = area >= 0.0f ? i : n - 1 - i;
    auto px = [&](std::size_t i) { return polygon[2 * remaining[i]]; };
    auto py = [&](std::size_t i) { return polygon[2 * remaining[i] + 1]; };
    // Ear clipping: cut off a convex corner with no other vertex inside.
    // Each corner tried and each vertex tested is a step of the budget.
    std::size_t guard = 0;
    while (remaining.size() > 3 && guard++ < n * n && !_cut) {
        const std::size_t m = remaining.size();
        bool cut = false;
        for (std::size_t i = 0; i < m && !cut && step(1); ++i) {
            const std::size_t a = (i + m - 1) % m, b = i, c = (i + 1) % m;
            // A reflex or straight corner is no ear: its triangle would lie outside the polygon or
            // have no area.
            if (cross(px(a), py(a), px(b), py(b), px(c), py(c)) <= 0.0f)
                continue;
            const float t[6] = {px(a), py(a), px(b), py(b), px(c), py(c)};
            bool empty = true;
            for (std::size_t k = 0; k < m && empty && step(1); ++k)
                if (k != a && k != b && k != c && insideTriangle(t, px(k), py(k)))
                    empty = false;
            // When the budget ends in the inner loop, the remaining vertices were not tested, so
            // the ear is unproven and must not be added.
            if (!empty || _cut)
                continue;
            addPiece(t);
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(b));
            cut = true;
        }
        if (!cut)
            break; // not a simple polygon (or out of budget): keep what was cut
    }
    // The last three vertices form the final piece, unless they lie on one line or are wound the
    // wrong way.
    if (!_cut && remaining.size() == 3 && cross(px(0), py(0), px(1), py(1), px(2), py(2)) > 0.0f) {
        const float t[6] = {px(0), py(0), px(1), py(1), px(2), py(2)};
        addPiece(t);
    }
    // Out of budget, the clip stays on and hides what it would clip.
    _clipping = _cut || !_pieces.empty();
    return _clipping;
}

void SkeletonClipping::clipTriangles(const float* positions, const float* uvs, const unsigned short* indices,
                                     int indexCount, std::vector<float>& outPositions, std::vector<float>& outUVs,
                                     std::vector<unsigned short>& outIndices)
{
    outPositions.clear();
    outUVs.clear();
    outIndices.clear();
    // With the budget spent nothing more is clipped.
    if (_cut)
        return;
    // A triangle clipped by the three edges of a triangle keeps at most six
    // corners (each edge adds at most one).
    constexpr int kMaxCorners = 9;
    Corner polygon[kMaxCorners], next[kMaxCorners];
    // Triangles are the outer loop, so the output keeps the order of the input even when several
    // pieces cut each triangle.
    for (int t = 0; t + 2 < indexCount; t += 3) {
        float minX = positions[2 * indices[t]], maxX = minX;
        float minY = positions[2 * indices[t] + 1], maxY = minY;
        for (int k = 1; k < 3; ++k) {
            const float x = positions[2 * indices[t + k]], y = positions[2 * indices[t + k] + 1];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        for (const Piece& piece : _pieces) {
            if (!step(1))
                return;
            // Apart from the piece: nothing of the triangle is left.
            if (maxX < piece.minX || minX > piece.maxX || maxY < piece.minY || minY > piece.maxY)
                continue;
            // The box test already paid one step, so the full clip costs kClipSteps in total.
            if (!step(kClipSteps - 1))
                return;
            int count = 3;
            // Every piece starts again from the source triangle, as the previous clip overwrote
            // the working polygon.
            for (int k = 0; k < 3; ++k) {
                const int i = indices[t + k];
                polygon[k] = Corner{positions[2 * i], positions[2 * i + 1], uvs[2 * i], uvs[2 * i + 1]};
            }
            // Keep what lies left of each edge of the counter-clockwise piece.
            for (int e = 0; e < 3 && count > 0; ++e) {
                const float ax = piece.xy[2 * e], ay = piece.xy[2 * e + 1];
                const float bx = piece.xy[(2 * e + 2) % 6], by = piece.xy[(2 * e + 3) % 6];
                int kept = 0;
                for (int k = 0; k < count; ++k) {
                    const Corner& p = polygon[k];
                    const Corner& q = polygon[k + 1 < count ? k + 1 : 0];
                    const float dp = cross(ax, ay, bx, by, p.x, p.y), dq = cross(ax, ay, bx, by, q.x, q.y);
                    if (dp >= 0.0f)
                        next[kept++] = p;
                    // Exactly one end is outside, so dp and dq differ and the division below is
                    // defined.
                    if ((dp >= 0.0f) != (dq >= 0.0f)) {
                        // The fraction from p to q where the edge is crossed: dp = 3 and dq = -1
                        // give 0.75. Position and texture coordinates use the same fraction, which
                        // keeps the image in place.
                        const float s = dp / (dp - dq);
                        next[kept++] = Corner{p.x + (q.x - p.x) * s, p.y + (q.y - p.y) * s, p.u + (q.u - p.u) * s,
                                              p.v + (q.v - p.v) * s};
                    }
                }
                std::copy(next, next + kept, polygon);
                count = kept;
            }
            if (count < 3)
                continue;
            // Charged before anything is written, so running out leaves no half-written polygon;
            // pieces already output remain.
            if (!step(kCornerSteps * static_cast<std::size_t>(count)))
                return;
            // Indices are 16 bits: what would overflow is dropped.
            const std::size_t base = outPositions.size() / 2;
            if (base + static_cast<std::size_t>(count) > 65535)
                return;
            for (int k = 0; k < count; ++k) {
                outPositions.push_back(polygon[k].x);
                outPositions.push_back(polygon[k].y);
                outUVs.push_back(polygon[k].u);
                outUVs.push_back(polygon[k].v);
            }
            // A convex polygon fans out from its first corner: five corners give (0, 1, 2), (0, 2,
            // 3) and (0, 3, 4), each plus base.
            for (int k = 1; k + 1 < count; ++k) {
                outIndices.push_back(static_cast<unsigned short>(base));
                outIndices.push_back(static_cast<unsigned short>(base + static_cast<std::size_t>(k)));
                outIndices.push_back(static_cast<unsigned short>(base + static_cast<std::size_t>(k) + 1));
            }
        }
    }
}

} // namespace spine

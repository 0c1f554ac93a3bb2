/*
 * Holds a triangle mesh whose arrays are either owned or borrowed, as _isVertsOwner records.
 * adoptTriangles takes ownership, while setQuad and setTriangles only point at the caller's
 * memory. Each of them first calls releaseVertsAndIndices, which frees owned arrays and resets the
 * flag.
 */
#include "2d/sprites/PolygonInfo.h"

#include <algorithm>
#include <new>

namespace e2d {

namespace {
// Two triangles over the tl, bl, tr, br vertex order of a quad.
unsigned short s_polygonQuadIndices[6] = {0, 1, 2, 3, 2, 1};
} // namespace

PolygonInfo::PolygonInfo() = default;

PolygonInfo::PolygonInfo(const PolygonInfo& other)
{
    *this = other;
}

// The copy owns its arrays even when the source only borrows them. If memory runs out, it keeps
// the file name and rectangle but has no triangles.
PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other)
{
    if (this == &other)
        return *this;
    releaseVertsAndIndices();
    filename = other.filename;
    rect = other.rect;
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    V3F_C4B_T2F* verts = vertCount > 0 ? new (std::nothrow) V3F_C4B_T2F[vertCount] : nullptr;
    unsigned short* indices = indexCount > 0 ? new (std::nothrow) unsigned short[indexCount] : nullptr;
    if ((vertCount > 0 && !verts) || (indexCount > 0 && !indices)) {
        delete[] verts;
        delete[] indices;
        return *this;
    }
    if (vertCount > 0 && other.triangles.verts)
        std::copy(other.triangles.verts, other.triangles.verts + vertCount, verts);
    if (indexCount > 0 && other.triangles.indices)
        std::copy(other.triangles.indices, other.triangles.indices + indexCount, indices);
    adoptTriangles(verts, vertCount, indices, indexCount);
    return *this;
}

PolygonInfo::~PolygonInfo()
{
    releaseVertsAndIndices();
}

// Treats the quad as four consecutive vertices; it must outlive this object's use of it. The
// indices are one static array shared by all quads.
void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad)
{
    releaseVertsAndIndices();
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
    triangles.vertCount = 4;
    triangles.indices = s_polygonQuadIndices;
    triangles.indexCount = 6;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other)
{
    releaseVertsAndIndices();
    triangles = other;
}

// Both arrays must come from new[], as they are freed with delete[].
void PolygonInfo::adoptTriangles(V3F_C4B_T2F* verts, int vertCount, unsigned short* indices, int indexCount)
{
    releaseVertsAndIndices();
    triangles.verts = verts;
    triangles.vertCount = vertCount;
    triangles.indices = indices;
    triangles.indexCount = indexCount;
    _isVertsOwner = true;
}

// Sums signed areas: (0, 0), (4, 0), (0, 3) gives 12 / 2 = 6, and the reverse order gives -6.
float PolygonInfo::getArea() const
{
    float area = 0.0f;
    const V3F_C4B_T2F* verts = triangles.verts;
    const unsigned short* indices = triangles.indices;
    if (!verts || !indices)
        return 0.0f;
    for (int i = 0; i + 2 < triangles.indexCount; i += 3) {
        const Vec3& a = verts[indices[i]].vertices;
        const Vec3& b = verts[indices[i + 1]].vertices;
        const Vec3& c = verts[indices[i + 2]].vertices;
        area += (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2.0f;
    }
    return area;
}

void PolygonInfo::releaseVertsAndIndices()
{
    if (_isVertsOwner) {
        delete[] triangles.verts;
        delete[] triangles.indices;
    }
    triangles = TrianglesCommand::Triangles();
    _isVertsOwner = false;
}

} // namespace e2d

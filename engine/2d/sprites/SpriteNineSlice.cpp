// The centre rectangle of a sprite: the stretch scale of the plain quad and
// of the nine cells, and the 16-vertex grid the cells share.

#include "2d/sprites/Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace e2d {

namespace {
float nineSliceNonNegative(float value)
{
    // NaN compares false, so a 0/0 quotient also becomes 0.
    return value > 0.0f ? value : 0.0f;
}
} // namespace

void Sprite::allocateSlices()
{
    // Freeing first lets this run on a sprite that already holds slices. When either allocation
    // fails its pointer is left null, and the caller has to test both before it switches the
    // render mode.
    freeSlices();
    _trianglesVertex = new (std::nothrow) V3F_C4B_T2F[16]();
    _trianglesIndex = new (std::nothrow) unsigned short[54];
    if (!_trianglesIndex)
        return;
    // The grid is 4 vertices wide and numbered from the bottom-left, so cell k starts at vertex k
    // + k / 3. Cell 4, the centre, has a = 5 and gives the triangles 9, 5, 10 and 6, 10, 5. Nine
    // cells of two triangles fill the 54 indices.
    for (int k = 0; k < 9; ++k) {
        const unsigned short a = static_cast<unsigned short>(k + k / 3);
        unsigned short* out = _trianglesIndex + k * 6;
        out[0] = a + 4;
        out[1] = a;
        out[2] = a + 5;
        out[3] = a + 1;
        out[4] = a + 5;
        out[5] = a;
    }
}

void Sprite::freeSlices()
{
    delete[] _trianglesVertex;
    delete[] _trianglesIndex;
    _trianglesVertex = nullptr;
    _trianglesIndex = nullptr;
}

void Sprite::setCenterRectNormalized(const Rect& rect)
{
    // Only the plain quad and the nine cells can change into each other here; a sprite in another
    // mode keeps its mode and its mesh.
    if (_renderMode != DrawMode::QUAD && _renderMode != DrawMode::NINE_SLICE)
        return;
    // Callers measure y down from the top, while the stored rectangle measures it up from the
    // bottom. For y 0.2 and height 0.4, the stored y is 1 - 0.2 - 0.4 = 0.4.
    const Rect stored(rect.origin.x, 1.0f - rect.origin.y - rect.size.height, rect.size.width, rect.size.height);
    if (stored.equals(_centerRectNormalized))
        return;
    _centerRectNormalized = stored;
    if (stored.equals(Rect(0, 0, 1, 1))) {
        _renderMode = DrawMode::QUAD;
        freeSlices();
    } else if (_renderMode != DrawMode::NINE_SLICE) {
        // Moving the centre while already in NINE_SLICE reuses the arrays, because their size does
        // not depend on the rectangle.
        allocateSlices();
        if (!_trianglesVertex || !_trianglesIndex) {
            freeSlices();
            return;
        }
        _renderMode = DrawMode::NINE_SLICE;
    }
    // The order matters: computeStretchScale picks its formula by _renderMode, so the mode is
    // settled above, and rebuildNineSlice multiplies the centre cell by the factor computed here.
    computeStretchScale();
    rebuildGeometry();
    updateColor();
}

Rect Sprite::getCenterRectNormalized() const
{
    // The same flip as in the setter undoes itself: a stored y of 0.4 with height 0.4 comes back
    // as 0.2.
    const Rect& r = _centerRectNormalized;
    return Rect(r.origin.x, 1.0f - r.origin.y - r.size.height, r.size.width, r.size.height);
}

void Sprite::setCenterRect(const Rect& rectInPoints)
{
    if (_renderMode != DrawMode::QUAD && _renderMode != DrawMode::NINE_SLICE)
        return;
    if (_originalContentSize.equals(Size::ZERO))
        return;
    // The rectangle is relative to the top-left of _rect and becomes fractions of it. With a 100
    // by 50 _rect, (20, 10, 60, 20) turns into (0.2, 0.2, 0.6, 0.4).
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    setCenterRectNormalized(Rect(rectInPoints.origin.x / w, rectInPoints.origin.y / h, rectInPoints.size.width / w,
                                 rectInPoints.size.height / h));
}

Rect Sprite::getCenterRect() const
{
    Rect r = getCenterRectNormalized();
    r.origin.x *= _rect.size.width;
    r.size.width *= _rect.size.width;
    r.origin.y *= _rect.size.height;
    r.size.height *= _rect.size.height;
    return r;
}

void Sprite::setStretchEnabled(bool enabled)
{
    if (_stretchEnabled == enabled)
        return;
    _stretchEnabled = enabled;
    if (!enabled)
        setCenterRectNormalized(Rect(0, 0, 1, 1));
    // Still needed after the reset above, since setCenterRectNormalized returns early when the
    // centre is already the whole rectangle, and enabling does not call it.
    computeStretchScale();
    rebuildGeometry();
}

void Sprite::computeStretchScale()
{
    const Size& c = _contentSize;
    const Size& u = _originalContentSize;
    const Size& r = _rect.size;
    float sx = 0.0f;
    float sy = 0.0f;
    switch (_renderMode) {
    case DrawMode::NINE_SLICE: {
        // The borders and the trimmed margin (u - r) keep their size, so the centre alone takes up
        // the rest. For an untrimmed 100-wide rectangle with borders 20 and 30 and a content width
        // of 200, sx = (200 - 20 - 30) / 50 = 3.
        const Rect& n = _centerRectNormalized;
        sx = (c.width - (u.width - r.width) - r.width * n.origin.x - r.width * (1.0f - n.origin.x - n.size.width)) /
             (r.width * n.size.width);
        sy = (c.height - (u.height - r.height) - r.height * n.origin.y -
              r.height * (1.0f - n.origin.y - n.size.height)) /
             (r.height * n.size.height);
        break;
    }
    case DrawMode::QUAD:
        sx = c.width / u.width;
        sy = c.height / u.height;
        break;
    default:
        return;
    }
    _stretchFactor = Vec2(nineSliceNonNegative(sx), nineSliceNonNegative(sy));
}

void Sprite::rebuildNineSlice()
{
    if (!_trianglesVertex || !_trianglesIndex)
        return;
    const Rect& n = _centerRectNormalized;
    const float cx = n.origin.x, cy = n.origin.y, cw = n.size.width, ch = n.size.height;
    const float texW = _rect.size.width;
    const float texH = _rect.size.height;
    float left = cx * texW;
    const float centreW = ((cx + cw) - cx) * texW;
    float right = (1.0f - (cx + cw)) * texW;
    float bottom = cy * texH;
    const float centreH = ((cy + ch) - cy) * texH;
    float top = (1.0f - (cy + ch)) * texH;

    const float widths[3] = {left, centreW, right};
    const float heights[3] = {bottom, centreH, top};
    Rect textureCells[9];
    const float rx = _rect.origin.x, ry = _rect.origin.y;
    // Texture cells must be cut before the borders are shrunk below, or a small sprite would
    // sample the wrong part of the image. Row 0 is the bottom row; texture y grows downwards, so
    // it gets the largest y. In a rotated frame the rows run along the sheet's x and the columns
    // along its y, while each cell keeps its unrotated width and height.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect& cell = textureCells[row * 3 + col];
            if (_rectRotated) {
                const float along[3] = {0.0f, bottom, bottom + centreH};
                const float across[3] = {0.0f, left, left + centreW};
                cell = Rect(rx + along[row], ry + across[col], widths[col], heights[row]);
            } else {
                const float xs[3] = {rx, rx + left, rx + left + centreW};
                const float ys[3] = {ry + top + centreH, ry + top, ry};
                cell = Rect(xs[col], ys[row], widths[col], heights[row]);
            }
        }
    }

    // Content smaller than both borders: the borders share it equally.
    if (_contentSize.width < left + right)
        left = right = _contentSize.width * 0.5f;
    // With borders 20 and 10 and a content height of 24, each border becomes 12.
    if (_contentSize.height < bottom + top)
        bottom = top = _contentSize.height * 0.5f;
    const float sCentreW = _stretchFactor.x * centreW;
    const float sCentreH = _stretchFactor.y * centreH;
    // When flipped, the columns swap places but keep their own widths: the left column starts at
    // right + sCentreW and the right column at 0. The rows below do the same.
    const float xs[3] = {_flippedX ? right + sCentreW : 0.0f, _flippedX ? right : left,
                         _flippedX ? 0.0f : left + sCentreW};
    const float ys[3] = {_flippedY ? top + sCentreH : 0.0f, _flippedY ? top : bottom,
                         _flippedY ? 0.0f : bottom + sCentreH};
    const float vw[3] = {left, sCentreW, right};
    const float vh[3] = {bottom, sCentreH, top};

    for (int k = 0; k < 9; ++k) {
        const int row = k / 3, col = k % 3;
        // Working on a copy leaves _quad unchanged and carries over whatever the two fill calls do
        // not write.
        V3F_C4B_T2F_Quad quad = _quad;
        fillTextureCoords(textureCells[k], &quad);
        fillVertexCoords(Rect(xs[col], ys[row], vw[col], vh[row]), &quad);
        copySliceQuad(k, quad);
    }
    TrianglesCommand::Triangles mesh;
    mesh.verts = _trianglesVertex;
    mesh.indices = _trianglesIndex;
    mesh.vertCount = 16;
    mesh.indexCount = 54;
    _polygonInfo.setTriangles(mesh);
}

void Sprite::copySliceQuad(int cell, const V3F_C4B_T2F_Quad& quad)
{
    // The corners alone reach all 16 grid vertices; edges and the centre
    // are drawn through the ones they share.
    if (cell != 0 && cell != 2 && cell != 6 && cell != 8)
        return;
    // A flipped corner lies on the opposite side, so it is written to the opposite grid slot to
    // keep the grid ordered from left to right. Cell 0 goes to slot 2, and with both flips to slot
    // 8.
    if (_flippedX)
        cell += (cell % 3 == 0) ? 2 : -2;
    if (_flippedY)
        cell += (cell / 3 == 0) ? 6 : -6;
    // Slots 0, 2, 6 and 8 start at vertices 0, 2, 8 and 10, and the four 2 by 2 blocks cover the
    // 16 vertices without overlap.
    const int a = cell + cell / 3;
    _trianglesVertex[a] = quad.bl;
    _trianglesVertex[a + 1] = quad.br;
    _trianglesVertex[a + 4] = quad.tl;
    _trianglesVertex[a + 5] = quad.tr;
}

} // namespace e2d

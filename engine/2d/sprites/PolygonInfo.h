#pragma once
// A triangle mesh shown by a sprite or carried by a sprite frame. It either
// owns its vertex and index arrays (after a copy) or points at arrays that
// belong to someone else (a sprite's own quad, a nine-slice grid); only owned
// arrays are freed. Main thread only.

#include "math/Rect.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"

#include <string>

namespace e2d {

class PolygonInfo {
public:
    PolygonInfo();
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Points at the four vertices of an external quad with the shared
    // two-triangle index table; nothing is owned.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Adopts external arrays without copying; nothing is owned.
    void setTriangles(const TrianglesCommand::Triangles& triangles);
    // Takes ownership of arrays allocated with new[].
    void adoptTriangles(V3F_C4B_T2F* verts, int vertCount, unsigned short* indices, int indexCount);

    const TrianglesCommand::Triangles& getTriangles() const { return triangles; }
    int getVertCount() const { return triangles.vertCount; }
    int getTrianglesCount() const { return triangles.indexCount / 3; }
    // Sum of the triangles' signed areas (counter-clockwise counts positive).
    float getArea() const;
    const Rect& getRect() const { return rect; }
    void setRect(const Rect& r) { rect = r; }
    const std::string& getFilename() const { return filename; }
    void setFilename(const std::string& name) { filename = name; }

    TrianglesCommand::Triangles triangles;
    Rect rect;
    std::string filename;

private:
    void releaseVertsAndIndices();
    bool _isVertsOwner = false;
};

} // namespace e2d
